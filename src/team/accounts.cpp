#include "team/accounts.h"

#include <sodium.h>

#include <cctype>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace vk::team {
namespace {

// Hashes running at once: each holds crypto_pwhash_MEMLIMIT_INTERACTIVE.
constexpr int kMaxHashesAtOnce = 2;

class HashSlots {
 public:
  void acquire() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return used_ < kMaxHashesAtOnce; });
    ++used_;
  }
  void release() {
    std::lock_guard lock(mu_);
    --used_;
    cv_.notify_one();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int used_ = 0;  // guarded by mu_
};

HashSlots& slots() {
  static HashSlots s;
  return s;
}

struct SlotHold {
  SlotHold() { slots().acquire(); }
  ~SlotHold() { slots().release(); }
};

std::string hex(const unsigned char* bytes, std::size_t n) {
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

std::size_t utf8_length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char ch : s) {
    if ((ch & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

void init_crypto() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::optional<std::string> check_user_name(const std::string& name) {
  if (name.empty()) return "a user name must not be empty";
  if (utf8_length(name) > 150) return "a user name has at most 150 characters";
  for (unsigned char ch : name) {
    if (ch >= 0x80 || std::isalnum(ch) || ch == '@' || ch == '.' || ch == '+' || ch == '-' ||
        ch == '_') {
      continue;
    }
    return "a user name holds only letters, digits and @ . + - _";
  }
  return std::nullopt;
}

std::optional<std::string> check_password(const std::string& password) {
  if (utf8_length(password) < 8) return "a password needs at least 8 characters";
  if (password.size() > 1024) return "a password has at most 1024 bytes";
  return std::nullopt;
}

std::string hash_password(const std::string& password) {
  SlotHold hold;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return out;
}

bool verify_password(const std::string& hash, const std::string& password) {
  SlotHold hold;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::int64_t add_user(pg::Connection& c, const std::string& name, const std::string& password) {
  if (auto problem = check_user_name(name)) throw AccountError(*problem);
  if (auto problem = check_password(password)) throw AccountError(*problem);
  const std::string hash = hash_password(password);
  try {
    auto r = c.exec("INSERT INTO vk_user (name, password_hash) VALUES ($1, $2) RETURNING id",
                    {name, hash});
    return r.int64(0, 0);
  } catch (const pg::PgError& e) {
    if (e.unique_violation()) throw AccountError("the user " + name + " exists already");
    throw;
  }
}

void remove_user(pg::Connection& c, const std::string& name) {
  auto r = c.exec("DELETE FROM vk_user WHERE name = $1", {name});
  if (r.affected() == 0) throw AccountError("there is no user " + name);
}

void set_password(pg::Connection& c, const std::string& name, const std::string& password) {
  if (auto problem = check_password(password)) throw AccountError(*problem);
  const std::string hash = hash_password(password);
  pg::Transaction tx(c);
  auto r =
      c.exec("UPDATE vk_user SET password_hash = $2 WHERE name = $1 RETURNING id", {name, hash});
  if (r.rows() == 0) throw AccountError("there is no user " + name);
  c.exec("DELETE FROM vk_session WHERE user_id = $1", {std::string(r.text(0, 0))});
  tx.commit();
}

std::optional<StoredUser> find_user(pg::Connection& c, const std::string& name) {
  auto r = c.exec("SELECT id, password_hash FROM vk_user WHERE name = $1", {name});
  if (r.rows() == 0) return std::nullopt;
  return StoredUser{r.int64(0, 0), std::string(r.text(0, 1))};
}

std::string random_token(std::size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  randombytes_buf(buf.data(), buf.size());
  return hex(buf.data(), buf.size());
}

std::string sha256_hex(const std::string& text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return hex(digest, sizeof digest);
}

}  // namespace vk::team

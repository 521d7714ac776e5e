// The collecting server's user accounts: names, passwords hashed with
// Argon2id (libsodium's crypto_pwhash_str, its salt and cost parameters kept
// in the hash text), and the operations of the command line.
//
// A name is 1 to 150 characters of letters, digits and @ . + - _; a password
// has at least 8 characters and at most 1024 bytes. Passwords are never
// stored, logged or written anywhere in clear.
//
// Thread rule: the functions are safe to call from any thread (each with its
// own connection); verify_password limits how many hashes run at once, as
// each takes some tens of MiB.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "team/pg/pg.h"

namespace vk::team {

// Throws std::runtime_error when libsodium cannot start.
void init_crypto();

// The refusal of a name or password, in the words shown to the user; nothing
// when it is acceptable.
std::optional<std::string> check_user_name(const std::string& name);
std::optional<std::string> check_password(const std::string& password);

// The Argon2id hash text of `password`.
std::string hash_password(const std::string& password);
bool verify_password(const std::string& hash, const std::string& password);

// A refusal of an account operation (an unknown user, a name taken, a name
// or password that breaks the rules).
class AccountError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::int64_t add_user(pg::Connection& c, const std::string& name, const std::string& password);
// Deletes the user with every record and session of theirs.
void remove_user(pg::Connection& c, const std::string& name);
// Sets a new password and ends the user's sessions.
void set_password(pg::Connection& c, const std::string& name, const std::string& password);

// The id and password hash of a user, for the log-in.
struct StoredUser {
  std::int64_t id = 0;
  std::string password_hash;
};
std::optional<StoredUser> find_user(pg::Connection& c, const std::string& name);

// A random token of `bytes` bytes in hexadecimal.
std::string random_token(std::size_t bytes = 32);
// The SHA-256 of `text` in hexadecimal.
std::string sha256_hex(const std::string& text);

}  // namespace vk::team

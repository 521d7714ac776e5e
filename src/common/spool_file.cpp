#include "common/spool_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

namespace vk {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "upload-";
// Bytes gathered before they go to the disk: the server hands an upload over
// in pieces of a few KiB.
constexpr std::size_t kBufferBytes = 256 * 1024;
constexpr std::size_t kCopyBytes = 256 * 1024;

[[noreturn]] void raise(const std::string& what, const fs::path& path, int err) {
  throw FileError(what + " " + path.string() + ": " + std::strerror(err));
}

std::string random_letters(std::size_t n) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
  std::string s(n, 'a');
  for (char& c : s) c = kChars[pick(random)];
  return s;
}

// The process id in a spool file's name, if it has that form.
std::optional<pid_t> spool_file_owner(const std::string& name) {
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  const char* first = name.data() + kPrefix.size();
  const char* last = name.data() + name.size();
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(first, last, pid);
  if (ec != std::errc() || end == last || *end != '-' || pid <= 0) return std::nullopt;
  return pid;
}

void write_all(int fd, const char* p, std::size_t left, const fs::path& path) {
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      raise("cannot write", path, errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Copies `from` to a new file `to`; false when `to` exists. Nothing is left
// at `to` when the copy fails.
bool copy_to_new_file(const fs::path& from, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) raise("cannot open", from, errno);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    if (err == EEXIST) return false;
    raise("cannot create", to, err);
  }
  try {
    std::string piece(kCopyBytes, '\0');
    for (;;) {
      ssize_t n = ::read(in, piece.data(), piece.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) raise("cannot read", from, errno);
      if (n == 0) break;
      write_all(out, piece.data(), static_cast<std::size_t>(n), to);
    }
    if (::close(out) != 0) {
      out = -1;
      raise("cannot write", to, errno);
    }
  } catch (...) {
    if (out >= 0) ::close(out);
    ::close(in);
    ::unlink(to.c_str());
    throw;
  }
  ::close(in);
  return true;
}

}  // namespace

SpoolFile::SpoolFile(const fs::path& dir) : dir_(dir) {
  const std::string owner = std::string(kPrefix) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; fd_ < 0; ++attempt) {
    // The folder goes when its last file goes (remove_empty_folder), also
    // between making it and creating the file here: made again then.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) raise("cannot create", dir, ec.value());
    path_ = dir / (owner + random_letters(12));
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && ((errno != EEXIST && errno != ENOENT) || attempt > 100)) {
      raise("cannot create", path_, errno);
    }
  }
  buffer_.reserve(kBufferBytes);
}

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
  remove_empty_folder();
}

void SpoolFile::remove_empty_folder() {
  // Fails, and is meant to, while another upload has a file there.
  ::rmdir(dir_.c_str());
}

void SpoolFile::write(std::string_view bytes) {
  if (fd_ < 0) raise("cannot write", path_, EBADF);
  size_ += bytes.size();
  if (buffer_.size() + bytes.size() > kBufferBytes) flush();
  if (bytes.size() >= kBufferBytes) {
    write_all(fd_, bytes.data(), bytes.size(), path_);
  } else {
    buffer_.append(bytes);
  }
}

void SpoolFile::flush() {
  write_all(fd_, buffer_.data(), buffer_.size(), path_);
  buffer_.clear();
}

void SpoolFile::finish() {
  if (fd_ < 0) return;
  flush();
  std::string().swap(buffer_);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) raise("cannot write", path_, errno);
}

bool SpoolFile::move_to(const fs::path& target) {
  finish();
  // A hard link is made only under a free name, so a kept file is never
  // replaced; the spool's name then goes.
  if (::link(path_.c_str(), target.c_str()) == 0) {
    ::unlink(path_.c_str());
    path_.clear();
    return true;
  }
  const int err = errno;
  if (err == EEXIST) return false;
  // Another file system, or one without hard links: copied.
  if (err != EXDEV && err != EPERM && err != ENOTSUP && err != EMLINK) {
    raise("cannot move " + path_.string() + " to", target, err);
  }
  if (!copy_to_new_file(path_, target)) return false;
  ::unlink(path_.c_str());
  path_.clear();
  return true;
}

int remove_stale_spool_files(const fs::path& dir) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    auto owner = spool_file_owner(entry.path().filename().string());
    if (!owner || !entry.is_regular_file(ec)) continue;
    // Signal 0 only asks whether the process exists.
    if (*owner == ::getpid() || ::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    if (fs::remove(entry.path(), ec)) ++removed;
  }
  return removed;
}

}  // namespace vk

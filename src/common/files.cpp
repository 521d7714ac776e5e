#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vk {
namespace {

[[noreturn]] void raise(const std::string& what, const std::filesystem::path& path, int err) {
  throw FileError(what + " " + path.string() + ": " + std::strerror(err));
}

}  // namespace

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) raise("cannot open", path, errno);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) raise("cannot read", path, errno);
  return ss.str();
}

void write_file_atomic(const std::filesystem::path& path, std::string_view content,
                       FileAccess access) {
  auto tmp = path;
  tmp += ".tmp-" + std::to_string(::getpid());
  const bool owner_only = access == FileAccess::kOwnerOnly;
  // An owner-only file is created afresh (a leftover of a crash removed
  // first), so it never inherits a wider mode.
  if (owner_only) ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | (owner_only ? O_EXCL : O_TRUNC) | O_CLOEXEC,
                  owner_only ? S_IRUSR | S_IWUSR : 0644);
  if (fd < 0) raise("cannot create", tmp, errno);
  if (owner_only && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    raise("cannot restrict", tmp, err);
  }
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      raise("cannot write", tmp, err);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    raise("cannot write", tmp, err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    raise("cannot replace", path, err);
  }
}

}  // namespace vk

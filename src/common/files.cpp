#include "common/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace vk {
namespace {

[[noreturn]] void raise(const std::string& what, const std::filesystem::path& path, int err) {
  throw FileError(what + " " + path.string() + ": " + std::strerror(err));
}

constexpr std::string_view kTempMark = ".tmp-";

// The process id a temporary file's name ends in, if it has that form.
std::optional<pid_t> temp_file_owner(const std::string& name) {
  auto mark = name.rfind(kTempMark);
  if (mark == std::string::npos || mark == 0) return std::nullopt;
  const char* first = name.data() + mark + kTempMark.size();
  const char* last = name.data() + name.size();
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(first, last, pid);
  if (ec != std::errc() || end != last || first == last || pid <= 0) return std::nullopt;
  return pid;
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

MappedFile::MappedFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raise("cannot open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    raise("cannot read", path, err);
  }
  size_ = static_cast<std::size_t>(st.st_size);
  // an empty file has nothing to map: its bytes are an empty view
  if (size_ > 0) {
    data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data_ == MAP_FAILED) {
      const int err = errno;
      data_ = nullptr;
      ::close(fd);
      raise("cannot map", path, err);
    }
    ::madvise(data_, size_, MADV_SEQUENTIAL);
  }
  ::close(fd);
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(data_, size_);
}

void write_file_atomic(const std::filesystem::path& path, std::string_view content,
                       FileAccess access) {
  auto tmp = path;
  tmp += std::string(kTempMark) + std::to_string(::getpid());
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

int remove_stale_temp_files(const std::filesystem::path& dir) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    auto owner = temp_file_owner(entry.path().filename().string());
    if (!owner || !entry.is_regular_file(ec)) continue;
    // Signal 0 only asks whether the process exists.
    if (*owner == ::getpid() || ::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    if (std::filesystem::remove(entry.path(), ec)) ++removed;
  }
  return removed;
}

}  // namespace vk

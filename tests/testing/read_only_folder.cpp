#include "testing/read_only_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vk::testing {
namespace fs = std::filesystem;

namespace {

bool set_immutable(const fs::path& dir, bool on) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(fs::path dir)
    : dir_(std::move(dir)), before_(fs::status(dir_).permissions()) {
  fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  if (::geteuid() == 0) immutable_ = set_immutable(dir_, true);
  ok_ = ::faccessat(AT_FDCWD, dir_.c_str(), W_OK, AT_EACCESS) != 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (immutable_) set_immutable(dir_, false);
  std::error_code ec;
  fs::permissions(dir_, before_, fs::perm_options::replace, ec);
}

}  // namespace vk::testing

#include "common/paths.h"

#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vk {
namespace {

// Asks the system rather than reading mode bits, so that ownership, access
// control lists, read-only mounts and immutable folders all count, and for
// the effective user, which is the one that will write.
bool may_write(const std::filesystem::path& dir) {
#if defined(_WIN32)
  return _waccess(dir.c_str(), 2) == 0;
#else
  return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
#endif
}

}  // namespace

AppPaths with_upload_dir(AppPaths paths) {
  std::error_code ec;
  const auto shipped = paths.shipped_media_dir();
  const bool writable =
      std::filesystem::is_directory(shipped, ec)
          ? may_write(shipped)
          : std::filesystem::is_directory(paths.resource_dir, ec) && may_write(paths.resource_dir);
  paths.upload_dir = writable ? shipped : paths.data_media_dir();
  return paths;
}

}  // namespace vk

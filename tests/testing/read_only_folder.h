// Test helper: takes the write permission on a folder away from this process
// for the helper's lifetime. The write bits go, and for root, who ignores
// them, the folder is also made immutable. Where that is refused (no
// CAP_LINUX_IMMUTABLE, or a file system without the flag) ok() is false and
// the folder may still be writable.
#pragma once

#include <filesystem>

namespace vk::testing {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path dir);
  ~ReadOnlyFolder();  // gives the permissions back
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool ok() const { return ok_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::perms before_;
  bool immutable_ = false;
  bool ok_ = false;
};

}  // namespace vk::testing

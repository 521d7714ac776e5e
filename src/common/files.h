// Whole-file reads (or maps) and crash-safe whole-file writes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vk {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of `path`; throws FileError naming the path and the reason.
std::string read_file(const std::filesystem::path& path);

// The bytes of a file mapped read-only instead of read into memory, for
// files too large to hold twice (an uploaded history): its pages are read as
// they are touched and belong to the file, not to the heap, so the system
// takes them back as it needs. The file must not shrink while mapped.
// Throws FileError naming the path and the reason.
class MappedFile {
 public:
  explicit MappedFile(const std::filesystem::path& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// Who may read a file written by write_file_atomic.
enum class FileAccess {
  kDefault,    // as the process's umask allows (0644 at most)
  kOwnerOnly,  // the owner alone (0600), from the moment the file exists
};

// Replaces `path` with `content` by writing a sibling file, flushing it to disk
// and renaming it over the old one: a crash or a full disk leaves either the
// old file or the new one, never a half-written file. Throws FileError.
void write_file_atomic(const std::filesystem::path& path, std::string_view content,
                       FileAccess access = FileAccess::kDefault);

// Removes the sibling files that write_file_atomic left in `dir` when its
// process died before renaming them ("<name>.tmp-<pid>" of a process that no
// longer runs). A file of a running process is left alone. Answers how many
// were removed; failures to remove are ignored (the file is tried again at
// the next start).
int remove_stale_temp_files(const std::filesystem::path& dir);

}  // namespace vk

// A file that takes a stream of bytes of unknown length, such as an upload
// while it arrives, so that it never has to be held in memory.
//
// It is written in a spool folder under a name of its own
// ("upload-<pid>-<random>") and removed when it is dropped, unless it was
// moved to where it is kept; the spool folder goes with its last file. A process killed while
// writing one leaves it behind; remove_stale_spool_files() clears those at the next start.
//
// Thread rule: one thread at a time per file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/files.h"

namespace vk {

class SpoolFile {
 public:
  // Creates a new empty file in `dir` (made when missing), with the access
  // the process's umask allows. Throws FileError.
  explicit SpoolFile(const std::filesystem::path& dir);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Appends `bytes`. Throws FileError when the disk refuses them.
  void write(std::string_view bytes);
  // Writes out what is still buffered and closes the file; later writes
  // throw. Throws FileError.
  void finish();

  // The bytes written so far.
  std::uint64_t size() const { return size_; }
  // Where the file is now (empty once it was moved).
  const std::filesystem::path& path() const { return path_; }

  // Gives the finished file the name `target`, unless that name is taken:
  // answers false then and keeps it. An existing file is never replaced.
  // Within one file system the file is renamed, not copied. Throws FileError
  // on any other failure (nothing is left at `target` then).
  bool move_to(const std::filesystem::path& target);

 private:
  void flush();
  void remove_empty_folder();
  std::filesystem::path dir_;
  std::filesystem::path path_;
  int fd_ = -1;
  std::string buffer_;
  std::uint64_t size_ = 0;
};

// Removes the spool files of processes that no longer run from `dir`; those
// of running processes are left alone. Answers how many were removed;
// failures to remove are ignored (they are tried again at the next start).
int remove_stale_spool_files(const std::filesystem::path& dir);

}  // namespace vk

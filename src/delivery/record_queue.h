// The records waiting for delivery, oldest first, kept in a file so that they
// outlive the process.
//
// The file holds one compact JSON object per line. append() writes the line
// and flushes it to disk before it returns. A crash in the middle of an append
// leaves a torn last line; opening the queue skips it (and any other line
// that is not a JSON object) with a warning and cuts it off, so the next
// append starts on a line of its own. Removing delivered records rewrites the
// file through a sibling and a rename: a crash leaves either the old or the
// new contents, so a record may be sent twice but is never lost; the servers
// refuse a record whose start is already stored, which keeps it stored once.
//
// The queue holds at most max_records; an append to a full queue first drops
// the oldest records (a hundredth of the bound, at least one) with a warning
// that names how many and which.
//
// When the file cannot be opened or written (a full disk, a folder that
// cannot be created, another process holding the queue), the failure is
// logged and the records wait in memory, and every later change tries to
// write the whole queue again. Only one queue at a time may use a file: the
// process locks it (flock on a sibling ".lock" file) while it is open.
//
// Thread rule: every operation may be called from any thread; one lock guards
// the file and the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/json.h"

namespace spdlog {
class logger;
}

namespace vk::delivery {

class RecordQueue {
 public:
  static constexpr std::size_t kDefaultMaxRecords = 10000;

  // Opens (creating the folders and the file as needed) the queue in `file`
  // and reads what an earlier run left in it. An empty path keeps the queue
  // in memory only. Never throws for a file problem: see above.
  explicit RecordQueue(std::filesystem::path file, std::size_t max_records = kDefaultMaxRecords);
  ~RecordQueue();
  RecordQueue(const RecordQueue&) = delete;
  RecordQueue& operator=(const RecordQueue&) = delete;

  // Adds `body` at the end, on disk before it returns.
  void append(const Json& body);

  // Up to `n` of the oldest records, and the mark that remove_through takes
  // to remove exactly these (and any older ones the bound dropped meanwhile).
  struct Front {
    std::vector<Json> records;
    std::uint64_t end = 0;
  };
  Front front(std::size_t n) const;
  // Removes every record older than `end`.
  void remove_through(std::uint64_t end);

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // Every record, oldest first.
  std::vector<Json> records() const;
  const std::filesystem::path& file() const { return file_; }
  // Whether the file holds what the queue holds (false after a write failure
  // until a later write succeeds, and always for a queue in memory).
  bool on_disk() const;

 private:
  struct Entry {
    std::uint64_t seq;
    std::string line;  // compact JSON, without the line end
  };
  void open_locked();
  void load_locked();
  void append_locked(const std::string& line);
  void rewrite_locked();
  void drop_oldest_locked();
  void close_append_fd_locked();

  const std::filesystem::path file_;
  const std::size_t max_records_;
  std::shared_ptr<spdlog::logger> log_;

  mutable std::mutex mu_;
  std::deque<Entry> entries_;   // guarded by mu_
  std::uint64_t next_seq_ = 0;  // guarded by mu_
  int append_fd_ = -1;          // guarded by mu_; -1 when not open
  int lock_fd_ = -1;            // guarded by mu_; the held lock, -1 when none
  bool in_sync_ = false;        // guarded by mu_; the file holds entries_
};

}  // namespace vk::delivery

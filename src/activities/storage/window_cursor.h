// The window records of a range handed out one at a time, for an answer that
// is written after its request ended: the cursor owns everything it reads
// from, and can read the same records again.
#pragma once

#include <filesystem>
#include <optional>

#include "activities/storage/activity_record.h"
#include "activities/storage/activity_rows.h"
#include "common/datetime.h"
#include "common/sqlite.h"

namespace vk::activities {

class WindowCursor {
 public:
  virtual ~WindowCursor() = default;
  // The next record, in the order and with the members of the store's
  // window_records, into `r` (reset first); false after the last.
  virtual bool next(ActivityRecord& r) = 0;
  // Back to the first record; the records read again are the same ones.
  virtual void rewind() = 0;
};

// Over a read-only connection of its own to the database file: every pass
// reads one snapshot, taken at the first read.
class SqliteWindowCursor final : public WindowCursor {
 public:
  SqliteWindowCursor(const std::filesystem::path& db_file, std::optional<Instant> start,
                     std::optional<Instant> end, RecordMembers members);
  ~SqliteWindowCursor() override;

  bool next(ActivityRecord& r) override;
  void rewind() override;

 private:
  // Destroyed in reverse: the statement before the snapshot before the connection.
  db::Connection db_;
  std::optional<db::Transaction> snapshot_;
  std::optional<db::Statement> rows_;
  std::optional<Instant> start_, end_;
  RecordMembers members_;
};

}  // namespace vk::activities

#include "activities/storage/window_cursor.h"

namespace vk::activities {

SqliteWindowCursor::SqliteWindowCursor(const std::filesystem::path& db_file,
                                       std::optional<Instant> start, std::optional<Instant> end,
                                       RecordMembers members)
    : db_(db::Connection::open(db_file, {.read_only = true})),
      start_(start),
      end_(end),
      members_(members) {
  // A deferred read transaction: the first step takes the snapshot.
  snapshot_.emplace(db_, /*immediate=*/false);
  rows_.emplace(select_window_records(db_, start_, end_));
}

SqliteWindowCursor::~SqliteWindowCursor() {
  rows_.reset();
  snapshot_.reset();
}

bool SqliteWindowCursor::next(ActivityRecord& r) {
  r = ActivityRecord{};
  if (!rows_->step()) return false;
  read_window_record(*rows_, members_, r);
  return true;
}

void SqliteWindowCursor::rewind() {
  rows_.reset();
  rows_.emplace(select_window_records(db_, start_, end_));
}

}  // namespace vk::activities

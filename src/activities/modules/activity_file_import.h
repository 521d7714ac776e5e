// Adds the rows of an activity CSV file, as the file producer writes them, to
// the live database: window activity records, or audio activity records.
//
// Fields are taken by position; fields beyond those needed are ignored:
//   window: start_time, duration, distance_x, distance_y, strokes, scrolls,
//           app (first 128 characters), title (first 256 characters)
//   audio:  start_time, end_time, duration, start_app (128), start_title (256)
// Times are in the sending form "%Y-%m-%d %H:%M:%S.%f" with +HHMM, +HH:MM or Z.
// Imported audio records have no longest or user pair, selected and
// show_policy 0. No other check is made.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "activities/storage/activity_writer.h"

namespace vk::activities {

enum class ImportKind { kActivity, kAudioActivity };

// A row that cannot be read: too few fields, an empty line, a number or a
// date-time that does not parse (or lies outside the years 1 to 9999), text
// that is not UTF-8 or holds a NUL character. The message quotes at most the
// first characters of a field.
class UnreadableRow : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ImportResult {
  std::int64_t imported = 0;
  std::int64_t skipped = 0;
};

// Inserts each row of `csv` by itself, in file order. A row refused because
// its start (or, for audio, its end) is already stored is skipped, counted
// and logged at error level. The first unreadable row ends the import with
// UnreadableRow; the rows before it stay stored, as they do when the database
// fails. Rows are stored through `writer` (on `db`), whose privacy rules
// every row's window passes: an omitted window is stored as a blank period.
// Must not be called inside a transaction of the caller.
ImportResult import_activity_file(db::Connection& db, ActivityWriter& writer, std::string_view csv,
                                  ImportKind kind);

}  // namespace vk::activities

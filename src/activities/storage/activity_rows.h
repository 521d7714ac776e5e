// The activity rows of the store: window rows (kActivityTable) and audio rows
// (kAudioActivityTable). Every read of activity rows goes through here, so
// each query, and the binding of its range, exists once.
//
// Reads pick rows by start_time. A range is given either as a TimeRange (both
// ends required and included) or as two optional bounds, an absent bound
// leaving that side open. "Blank periods left out" drops the window rows
// titled kBlankTitle, and with them rows without a title. Results come in
// ascending start_time unless a function says otherwise.
//
// Thread rule: none of their own; a connection is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activities/storage/activity_record.h"
#include "common/datetime.h"
#include "common/sqlite.h"

namespace vk::activities {

// Which text members a read fills in; an analysis that never looks at one
// may leave it absent and save the copies.
struct RecordMembers {
  bool app = true;
  bool title = true;
};

struct AppTitle {
  std::string app;
  std::string title;
};

// `limit` rows after the first `offset`.
struct RowPage {
  std::int64_t limit = 0;
  std::int64_t offset = 0;
};

// A window row's start and duration.
struct StartAndDuration {
  Instant start;
  std::int64_t duration = 0;
};

// ---- Window rows ----

// The number of rows within `range`, blank periods left out.
std::int64_t count_window_rows(db::Connection& db, const TimeRange& range);
// The rows within `range`, blank periods left out, optionally one page of
// them, as a statement whose columns are `select_list` (a SELECT list of the
// window table's columns, as a record serializer writes it).
db::Statement select_window_rows(db::Connection& db, const std::string& select_list,
                                 const TimeRange& range, std::optional<RowPage> page = {});
// The rows within [start, end] as records, blank periods left out. Members
// not asked for in `members` stay absent.
std::vector<ActivityRecord> read_window_records(db::Connection& db, std::optional<Instant> start,
                                                std::optional<Instant> end,
                                                RecordMembers members = {});
// The statement of read_window_records, and the reading of its current row
// into `r` (whose members not asked for are left as they are).
db::Statement select_window_records(db::Connection& db, std::optional<Instant> start,
                                    std::optional<Instant> end);
void read_window_record(const db::Statement& st, RecordMembers members, ActivityRecord& r);
// "app" and "title" of every row within [start, end], blank periods
// included; an absent text reads as "".
std::vector<AppTitle> read_window_pairs(db::Connection& db, std::optional<Instant> start,
                                        std::optional<Instant> end);

// Among the rows within `range`, blank periods left out: the (app, title)
// pair with the largest summed duration; on a tie, the pair whose first row
// started earliest. Nothing when no row is left. One grouped query.
std::optional<AppTitle> longest_window_pair(db::Connection& db, const TimeRange& range);
// The largest duration of all rows, blank periods included; nothing when the
// table has none.
std::optional<std::int64_t> max_window_duration(db::Connection& db);
// The rows within `range`, blank periods left out, summed by the hour of
// their start_time shifted by `offset`: (hour, seconds) pairs in no order.
// The hour is SQLite's reading of the stored text (0 for a text it cannot read).
std::vector<std::pair<std::int64_t, std::int64_t>> window_seconds_by_start_hour(
    db::Connection& db, const TimeRange& range, std::chrono::seconds offset);
// Start and duration of the rows within `range`, blank periods left out, in
// no particular order; rows whose start_time does not read are left out too.
std::vector<StartAndDuration> read_window_starts(db::Connection& db, const TimeRange& range);
// Start and duration of the rows with `from` <= start_time < `before`, blank
// periods and rows whose start_time does not read left out, in no particular
// order. With
// `offset`: only the rows whose start (at that UTC offset) plus their whole
// seconds of duration reach the next full hour, a test made on whole seconds
// that the caller refines.
std::vector<StartAndDuration> read_window_starts_reaching_hour(
    db::Connection& db, Instant from, Instant before, std::optional<std::chrono::seconds> offset);

// ---- Audio rows ----

// Audio rows in the activity form ("audio_stream" as app, the label chosen by
// `selected` as "app:title", absent texts as "") and each row's stored policy.
struct AudioRecords {
  std::vector<ActivityRecord> records;
  std::vector<std::int64_t> policies;  // one per record
};
// The rows within [start, end]. A `selected` other than 0, 1 or 2 gives the
// title ":".
AudioRecords read_audio_records(db::Connection& db, std::optional<Instant> start,
                                std::optional<Instant> end, RecordMembers members = {});

// An audio row's three label pairs (absent texts as "") and its choice among
// them.
struct AudioLabels {
  std::int64_t selected = 0;
  AppTitle start;
  AppTitle longest;
  AppTitle another;
};
// The labels of the rows within [start, end].
std::vector<AudioLabels> read_audio_labels(db::Connection& db, std::optional<Instant> start,
                                           std::optional<Instant> end);
// The rows within `range` as a statement whose columns are `select_list` (a
// SELECT list of the audio table's columns).
db::Statement select_audio_rows(db::Connection& db, const std::string& select_list,
                                const TimeRange& range);

// ---- Both tables ----

enum class ActivityTable { kWindow, kAudio };

// The earliest and latest start_time of a table (nothing when the table is
// empty or the text does not read) and its number of rows, blank periods
// included.
struct RowsExtent {
  std::optional<Instant> first_start;
  std::optional<Instant> last_start;
  std::int64_t count = 0;
};
RowsExtent rows_extent(db::Connection& db, ActivityTable table);

}  // namespace vk::activities

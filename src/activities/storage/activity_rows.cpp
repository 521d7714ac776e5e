#include "activities/storage/activity_rows.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "activities/storage/tables.h"

namespace vk::activities {
namespace {

using std::chrono::seconds;

// The start_time bounds of a read, bound as ?1 and ?2; an absent bound leaves
// that side open.
struct Bounds {
  std::optional<Instant> start;
  std::optional<Instant> end;
  bool end_included = true;
};

Bounds closed(const TimeRange& range) { return Bounds{range.start, range.end}; }

// The conditions on start_time for the bounds present ("1" for none). A bound
// that is absent is left out of the text rather than bound as null, so that
// SQLite still reads the range off the start_time index.
std::string within(const Bounds& b) {
  std::string sql;
  if (b.start) sql += "\"start_time\" >= ?1";
  if (b.end) {
    if (!sql.empty()) sql += " AND ";
    sql += b.end_included ? "\"start_time\" <= ?2" : "\"start_time\" < ?2";
  }
  return sql.empty() ? "1" : sql;
}

// Binds the bounds present as stored texts, the parameters of within().
void bind_range(db::Statement& st, const Bounds& b) {
  if (b.start) st.bind(1, format_stored(*b.start));
  if (b.end) st.bind(2, format_stored(*b.end));
}

std::string from_table(const char* table) { return " FROM " + db::quote_ident(table); }

// " AND the row is not a blank period".
const std::string& not_blank() {
  static const std::string sql = std::string(" AND \"title\" <> '") + kBlankTitle + "'";
  return sql;
}

// The window rows within `b`, blank periods left out: FROM ... WHERE ...
std::string window_rows(const Bounds& b) {
  return from_table(kActivityTable) + " WHERE " + within(b) + not_blank();
}

const char* kByStart = " ORDER BY \"start_time\"";

std::optional<Instant> stored_time(const db::Statement& st, int col) {
  return parse_stored(st.get_text_view(col));
}

std::vector<StartAndDuration> read_starts(db::Statement& st) {
  std::vector<StartAndDuration> out;
  while (st.step()) {
    if (auto start = stored_time(st, 0)) out.push_back({*start, st.get_int(1)});
  }
  return out;
}

}  // namespace

std::int64_t count_window_rows(db::Connection& db, const TimeRange& range) {
  const Bounds b = closed(range);
  auto st = db.prepare("SELECT count(*)" + window_rows(b));
  bind_range(st, b);
  st.step();
  return st.get_int(0);
}

db::Statement select_window_rows(db::Connection& db, const std::string& select_list,
                                 const TimeRange& range, std::optional<RowPage> page) {
  const Bounds b = closed(range);
  std::string sql = "SELECT " + select_list + window_rows(b) + kByStart;
  if (page) sql += " LIMIT ?3 OFFSET ?4";
  auto st = db.prepare(sql);
  bind_range(st, b);
  if (page) st.bind(3, page->limit).bind(4, page->offset);
  return st;
}

db::Statement select_window_records(db::Connection& db, std::optional<Instant> start,
                                    std::optional<Instant> end) {
  const Bounds b{start, end};
  auto st = db.prepare(
      "SELECT \"start_time\", \"duration\", \"distance_x\", \"distance_y\", \"strokes\", "
      "\"scrolls\", \"app\", \"title\"" +
      window_rows(b) + kByStart);
  bind_range(st, b);
  return st;
}

void read_window_record(const db::Statement& st, RecordMembers members, ActivityRecord& r) {
  r.start_time = stored_time(st, 0);
  r.duration = st.get_int(1);
  r.distance_x = st.get_double(2);
  r.distance_y = st.get_double(3);
  r.strokes = st.get_int(4);
  r.scrolls = st.get_int(5);
  if (members.app) r.app.emplace(st.get_text_view(6));
  if (members.title) r.title.emplace(st.get_text_view(7));
}

std::vector<ActivityRecord> read_window_records(db::Connection& db, std::optional<Instant> start,
                                                std::optional<Instant> end, RecordMembers members) {
  const Bounds b{start, end};
  auto st = select_window_records(db, start, end);
  std::vector<ActivityRecord> out;
  // Room for every row of the range first, blank periods included: counted
  // off the start_time index alone (some 50 ms for a year), it spares a
  // year's list of half a million records its growing by copies, which took
  // a quarter of its read.
  {
    auto count = db.prepare("SELECT count(*)" + from_table(kActivityTable) + " WHERE " + within(b));
    bind_range(count, b);
    if (count.step())
      out.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, count.get_int(0))));
  }
  while (st.step()) read_window_record(st, members, out.emplace_back());
  return out;
}

std::vector<AppTitle> read_window_pairs(db::Connection& db, std::optional<Instant> start,
                                        std::optional<Instant> end) {
  const Bounds b{start, end};
  auto st = db.prepare("SELECT \"app\", \"title\"" + from_table(kActivityTable) + " WHERE " +
                       within(b) + kByStart);
  bind_range(st, b);
  std::vector<AppTitle> out;
  while (st.step()) out.push_back({st.get_text(0), st.get_text(1)});
  return out;
}

std::optional<AppTitle> longest_window_pair(db::Connection& db, const TimeRange& range) {
  const Bounds b = closed(range);
  auto st = db.prepare("SELECT \"app\", \"title\"" + window_rows(b) +
                       " GROUP BY \"app\", \"title\" ORDER BY sum(\"duration\") DESC, "
                       "min(\"start_time\") ASC LIMIT 1");
  bind_range(st, b);
  if (!st.step()) return std::nullopt;
  return AppTitle{st.get_text(0), st.get_text(1)};
}

std::optional<std::int64_t> max_window_duration(db::Connection& db) {
  auto st = db.prepare("SELECT max(\"duration\")" + from_table(kActivityTable));
  if (!st.step() || st.is_null(0)) return std::nullopt;
  return st.get_int(0);
}

std::vector<std::pair<std::int64_t, std::int64_t>> window_seconds_by_start_hour(
    db::Connection& db, const TimeRange& range, seconds offset) {
  const Bounds b = closed(range);
  auto st =
      db.prepare("SELECT CAST(strftime('%H', \"start_time\", ?3) AS INTEGER), sum(\"duration\")" +
                 window_rows(b) + " GROUP BY 1");
  bind_range(st, b);
  st.bind(3, std::to_string(offset.count()) + " seconds");
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  while (st.step()) out.emplace_back(st.get_int(0), st.get_int(1));
  return out;
}

std::vector<StartAndDuration> read_window_starts(db::Connection& db, const TimeRange& range) {
  const Bounds b = closed(range);
  auto st = db.prepare("SELECT \"start_time\", \"duration\"" + window_rows(b));
  bind_range(st, b);
  return read_starts(st);
}

std::vector<StartAndDuration> read_window_starts_reaching_hour(db::Connection& db, Instant from,
                                                               Instant before,
                                                               std::optional<seconds> offset) {
  const Bounds b{from, before, /*end_included=*/false};
  std::string sql = "SELECT \"start_time\", \"duration\"" + window_rows(b);
  if (offset) {
    sql +=
        " AND (CAST(strftime('%s', \"start_time\") AS INTEGER) + ?3) % 3600 + \"duration\" >= 3600";
  }
  auto st = db.prepare(sql);
  bind_range(st, b);
  if (offset) st.bind(3, static_cast<std::int64_t>(offset->count()));
  return read_starts(st);
}

AudioRecords read_audio_records(db::Connection& db, std::optional<Instant> start,
                                std::optional<Instant> end, RecordMembers members) {
  const Bounds b{start, end};
  auto st = db.prepare(
      "SELECT \"start_time\", \"duration\", \"selected\", \"show_policy\", \"start_app\", "
      "\"start_title\", \"longest_app\", \"longest_title\", \"another_app\", \"another_title\"" +
      from_table(kAudioActivityTable) + " WHERE " + within(b) + kByStart);
  bind_range(st, b);
  AudioRecords out;
  while (st.step()) {
    ActivityRecord& r = out.records.emplace_back();
    r.start_time = stored_time(st, 0);
    r.duration = st.get_int(1);
    if (members.app) r.app.emplace("audio_stream");
    if (members.title) {
      const std::int64_t selected = st.get_int(2);
      std::string title;
      if (selected >= 0 && selected <= 2) {
        const int col = 4 + static_cast<int>(selected) * 2;
        title.append(st.get_text_view(col));
        title.push_back(':');
        title.append(st.get_text_view(col + 1));
      } else {
        title = ":";
      }
      r.title = std::move(title);
    }
    out.policies.push_back(st.get_int(3));
  }
  return out;
}

std::vector<AudioLabels> read_audio_labels(db::Connection& db, std::optional<Instant> start,
                                           std::optional<Instant> end) {
  const Bounds b{start, end};
  auto st = db.prepare(
      "SELECT \"selected\", \"start_app\", \"start_title\", \"longest_app\", \"longest_title\", "
      "\"another_app\", \"another_title\"" +
      from_table(kAudioActivityTable) + " WHERE " + within(b) + kByStart);
  bind_range(st, b);
  std::vector<AudioLabels> out;
  while (st.step()) {
    out.push_back({st.get_int(0),
                   {st.get_text(1), st.get_text(2)},
                   {st.get_text(3), st.get_text(4)},
                   {st.get_text(5), st.get_text(6)}});
  }
  return out;
}

db::Statement select_audio_rows(db::Connection& db, const std::string& select_list,
                                const TimeRange& range) {
  const Bounds b = closed(range);
  auto st = db.prepare("SELECT " + select_list + from_table(kAudioActivityTable) + " WHERE " +
                       within(b) + kByStart);
  bind_range(st, b);
  return st;
}

RowsExtent rows_extent(db::Connection& db, ActivityTable table) {
  const std::string from =
      from_table(table == ActivityTable::kAudio ? kAudioActivityTable : kActivityTable);
  // min() and max() each read one end of the unique index on start_time.
  auto st =
      db.prepare("SELECT (SELECT min(\"start_time\")" + from + "), (SELECT max(\"start_time\")" +
                 from + "), (SELECT count(*)" + from + ")");
  st.step();
  RowsExtent extent;
  if (!st.is_null(0)) extent.first_start = stored_time(st, 0);
  if (!st.is_null(1)) extent.last_start = stored_time(st, 1);
  extent.count = st.get_int(2);
  return extent;
}

}  // namespace vk::activities

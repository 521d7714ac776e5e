#include "team/user_rows.h"

#include <cstdio>

#include "activities/storage/tables.h"

namespace vk::team {
namespace {

using activities::ActivityRecord;
using rest::Field;
using rest::FieldType;
using rest::RecordKind;

std::string quote(const std::string& ident) { return "\"" + ident + "\""; }

std::vector<const Field*> stored_fields(const RecordKind& kind) {
  std::vector<const Field*> out;
  for (const auto& f : kind.fields) {
    if (!f.read_only) out.push_back(&f);
  }
  return out;
}

// The SQL that reads `f`'s column (date-times in the stored form).
std::string column_of(const Field& f) {
  return f.type == FieldType::kDateTime ? pg::ts_column(quote(f.column)) : quote(f.column);
}

// The SQL that takes parameter $n into `f`'s column.
std::string param_sql(const Field& f, int n) {
  return f.type == FieldType::kDateTime ? pg::ts_param(n) : "$" + std::to_string(n);
}

db::Value value_of(const pg::Result& r, int row, int col, const Field& f) {
  if (r.is_null(row, col)) return nullptr;
  switch (f.type) {
    case FieldType::kInteger:
    case FieldType::kForeignKey:
    case FieldType::kBoolean:
      return r.int64(row, col);
    case FieldType::kReal:
      return r.real(row, col);
    default:
      return std::string(r.text(row, col));
  }
}

std::string select_list(const RecordKind& kind) {
  std::string sql;
  for (const Field* f : stored_fields(kind)) sql += (sql.empty() ? "" : ", ") + column_of(*f);
  return sql;
}

StoredRow row_of(const pg::Result& r, int row, int first, const RecordKind& kind) {
  StoredRow out;
  int col = first;
  for (const Field* f : stored_fields(kind)) out.push_back(value_of(r, row, col++, *f));
  return out;
}

// The start_time conditions of a read with the bounds present, which are
// appended to `params` (the user being $1).
std::string within(std::optional<Instant> start, std::optional<Instant> end, bool end_included,
                   std::vector<pg::Param>& params) {
  std::string sql;
  if (start) {
    params.push_back(format_stored(*start));
    sql += " AND start_time >= " + pg::ts_param(static_cast<int>(params.size()) + 1);
  }
  if (end) {
    params.push_back(format_stored(*end));
    sql += std::string(" AND start_time ") + (end_included ? "<=" : "<") + " " +
           pg::ts_param(static_cast<int>(params.size()) + 1);
  }
  return sql;
}

const std::string& window_from() {
  static const std::string sql = std::string(" FROM ") + activities::kActivityTable +
                                 " WHERE user_id = $1 AND title <> '" + activities::kBlankTitle +
                                 "'";
  return sql;
}

const std::string kStart = pg::ts_column("start_time");

std::optional<Instant> instant_of(const pg::Result& r, int row, int col) {
  return parse_stored(r.text(row, col));
}

std::vector<activities::StartAndDuration> starts_of(const pg::Result& r) {
  std::vector<activities::StartAndDuration> out;
  out.reserve(r.rows());
  for (int i = 0; i < r.rows(); ++i) {
    if (auto t = instant_of(r, i, 0)) out.push_back({*t, r.int64(i, 1)});
  }
  return out;
}

// The window records of a result whose columns are start, duration, the four
// counts, app and title, in that order; app and title only when asked for.
std::vector<ActivityRecord> window_records_of(const pg::Result& r,
                                              activities::RecordMembers members) {
  std::vector<ActivityRecord> out;
  out.reserve(r.rows());
  for (int i = 0; i < r.rows(); ++i) {
    ActivityRecord& a = out.emplace_back();
    a.start_time = instant_of(r, i, 0);
    a.duration = r.int64(i, 1);
    a.distance_x = r.real(i, 2);
    a.distance_y = r.real(i, 3);
    a.strokes = r.int64(i, 4);
    a.scrolls = r.int64(i, 5);
    if (members.app) a.app = std::string(r.text(i, 6));
    if (members.title) a.title = std::string(r.text(i, 7));
  }
  return out;
}

}  // namespace

pg::Param stored_param(const db::Value& v) {
  if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return std::string(buf);
  }
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

pg::Result UserRows::run(const std::string& sql, std::vector<pg::Param> params) {
  params.insert(params.begin(), user_);
  return c_.exec(sql, params);
}

bool UserRows::taken(const RecordKind& kind, const Field& field, const db::Value& value,
                     std::optional<std::int64_t> except) {
  std::vector<pg::Param> params{stored_param(value)};
  std::string sql = "SELECT 1 FROM " + quote(kind.table) + " WHERE user_id = $1 AND " +
                    quote(field.column) + " = " + param_sql(field, 2);
  if (except) {
    params.push_back(std::to_string(*except));
    sql += " AND id <> $3";
  }
  return run(sql + " LIMIT 1", params).rows() > 0;
}

std::optional<StoredRow> UserRows::find(const RecordKind& kind, std::int64_t id) {
  auto r = run("SELECT " + select_list(kind) + " FROM " + quote(kind.table) +
                   " WHERE user_id = $1 AND id = $2",
               {std::to_string(id)});
  if (r.rows() == 0) return std::nullopt;
  return row_of(r, 0, 0, kind);
}

bool UserRows::remove(const RecordKind& kind, std::int64_t id) {
  return run("DELETE FROM " + quote(kind.table) + " WHERE user_id = $1 AND id = $2",
             {std::to_string(id)})
             .affected() > 0;
}

std::vector<std::pair<std::int64_t, StoredRow>> UserRows::all(const RecordKind& kind) {
  auto r = run("SELECT id, " + select_list(kind) + " FROM " + quote(kind.table) +
               " WHERE user_id = $1 ORDER BY id");
  std::vector<std::pair<std::int64_t, StoredRow>> out;
  out.reserve(r.rows());
  for (int i = 0; i < r.rows(); ++i) out.emplace_back(r.int64(i, 0), row_of(r, i, 1, kind));
  return out;
}

std::int64_t UserRows::count_window_rows(const TimeRange& range) {
  std::vector<pg::Param> params;
  std::string sql =
      "SELECT count(*)" + window_from() + within(range.start, range.end, true, params);
  return run(sql, params).int64(0, 0);
}

std::vector<ActivityRecord> UserRows::window_page(const TimeRange& range,
                                                  std::optional<activities::RowPage> page) {
  std::vector<pg::Param> params;
  std::string sql =
      "SELECT " + kStart + ", duration, distance_x, distance_y, strokes, scrolls, app, title" +
      window_from() + within(range.start, range.end, true, params) + " ORDER BY start_time";
  if (page) {
    params.push_back(std::to_string(page->limit));
    params.push_back(std::to_string(page->offset));
    sql += " LIMIT $" + std::to_string(params.size()) + " OFFSET $" +
           std::to_string(params.size() + 1);
  }
  auto r = run(sql, params);
  return window_records_of(r, {});
}

std::optional<std::string> UserRows::audio_settings() {
  auto r = run("SELECT audio_settings FROM vk_user_settings WHERE user_id = $1");
  if (r.rows() == 0) return std::nullopt;
  return std::string(r.text(0, 0));
}

void UserRows::set_audio_settings(const std::string& json) {
  run("INSERT INTO vk_user_settings (user_id, audio_settings) VALUES ($1, $2) "
      "ON CONFLICT (user_id) DO UPDATE SET audio_settings = EXCLUDED.audio_settings",
      {json});
}

std::vector<ActivityRecord> UserRows::window_records(std::optional<Instant> start,
                                                     std::optional<Instant> end,
                                                     activities::RecordMembers members) {
  std::vector<pg::Param> params;
  std::string sql = "SELECT " + kStart + ", duration, distance_x, distance_y, strokes, scrolls, " +
                    (members.app ? "app" : "NULL") + ", " + (members.title ? "title" : "NULL") +
                    window_from() + within(start, end, true, params) + " ORDER BY start_time";
  auto r = run(sql, params);
  return window_records_of(r, members);
}

activities::AudioRecords UserRows::audio_records(std::optional<Instant> start,
                                                 std::optional<Instant> end,
                                                 activities::RecordMembers members) {
  std::vector<pg::Param> params;
  std::string sql = "SELECT " + kStart +
                    ", duration, show_policy, CASE selected "
                    "WHEN 0 THEN coalesce(start_app, '') || ':' || coalesce(start_title, '') "
                    "WHEN 1 THEN coalesce(longest_app, '') || ':' || coalesce(longest_title, '') "
                    "WHEN 2 THEN coalesce(another_app, '') || ':' || coalesce(another_title, '') "
                    "ELSE ':' END FROM " +
                    activities::kAudioActivityTable + " WHERE user_id = $1" +
                    within(start, end, true, params) + " ORDER BY start_time";
  auto r = run(sql, params);
  activities::AudioRecords out;
  out.records.reserve(r.rows());
  for (int i = 0; i < r.rows(); ++i) {
    ActivityRecord& a = out.records.emplace_back();
    a.start_time = instant_of(r, i, 0);
    a.duration = r.int64(i, 1);
    if (members.app) a.app = "audio_stream";
    if (members.title) a.title = std::string(r.text(i, 3));
    out.policies.push_back(r.int64(i, 2));
  }
  return out;
}

std::optional<activities::AppTitle> UserRows::longest_window_pair(const TimeRange& range) {
  std::vector<pg::Param> params;
  const std::string sql =
      "SELECT app, title" + window_from() + within(range.start, range.end, true, params) +
      " GROUP BY app, title ORDER BY sum(duration) DESC, min(start_time) ASC LIMIT 1";
  auto r = run(sql, params);
  if (r.rows() == 0) return std::nullopt;
  return activities::AppTitle{std::string(r.text(0, 0)), std::string(r.text(0, 1))};
}

std::optional<std::int64_t> UserRows::max_window_duration() {
  auto r = run(std::string("SELECT max(duration) FROM ") + activities::kActivityTable +
               " WHERE user_id = $1");
  if (r.is_null(0, 0)) return std::nullopt;
  return r.int64(0, 0);
}

std::vector<std::pair<std::int64_t, std::int64_t>> UserRows::window_seconds_by_start_hour(
    const TimeRange& range, std::chrono::seconds offset) {
  std::vector<pg::Param> params{std::to_string(offset.count())};
  const std::string sql =
      "SELECT extract(hour FROM (start_time AT TIME ZONE 'UTC') + make_interval(secs => $2))"
      "::bigint, sum(duration)::bigint" +
      window_from() + within(range.start, range.end, true, params) + " GROUP BY 1";
  auto r = run(sql, params);
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  for (int i = 0; i < r.rows(); ++i) out.emplace_back(r.int64(i, 0), r.int64(i, 1));
  return out;
}

std::vector<activities::StartAndDuration> UserRows::window_starts(const TimeRange& range) {
  std::vector<pg::Param> params;
  const std::string sql = "SELECT " + kStart + ", duration" + window_from() +
                          within(range.start, range.end, true, params);
  return starts_of(run(sql, params));
}

std::vector<activities::StartAndDuration> UserRows::window_starts_reaching_hour(
    Instant from, Instant before, std::optional<std::chrono::seconds> offset) {
  std::vector<pg::Param> params;
  std::string sql = "SELECT " + kStart + ", duration" + window_from();
  if (offset) {
    params.push_back(std::to_string(offset->count()));
    sql += " AND (floor(extract(epoch FROM start_time))::bigint + $2) % 3600 + duration >= 3600";
  }
  sql += within(from, before, false, params);
  return starts_of(run(sql, params));
}

}  // namespace vk::team

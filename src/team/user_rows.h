// One user's rows of the shared database: where the collecting server reads
// and deletes record rows; they are stored and changed only through the
// user's PgActivityWriter (pg_activity_writer.h), which applies the privacy
// rules. Every statement here and there carries the condition "user_id = $1"
// with the user of the object, and nothing else names a record table, so a
// user reads, changes and deletes only their own rows whatever id or range a
// request names.
//
// Rows travel as StoredRow: the stored values of a record kind's fields
// (rest::RecordKind, read-only fields left out) in the kind's field order,
// date-times as stored-form UTC texts.
//
// Thread rule: used by one thread at a time, with its connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activities/storage/activity_store.h"
#include "common/sqlite.h"
#include "rest/record_kind.h"
#include "team/pg/pg.h"

namespace vk::team {

using StoredRow = std::vector<db::Value>;

// A stored value as a statement parameter (reals with all their digits).
pg::Param stored_param(const db::Value& v);

class UserRows final : public activities::ActivityStore {
 public:
  // `c` must outlive the object.
  UserRows(pg::Connection& c, std::int64_t user_id) : c_(c), user_(std::to_string(user_id)) {}

  // The connection, for a transaction around several writes.
  pg::Connection& connection() { return c_; }
  std::int64_t user_id() const { return std::stoll(user_); }

  // ---- Records of a kind, by id ----

  // Whether another of the user's records of `kind` has `value` in the
  // column of `field` (`except`: a record left out of the comparison).
  bool taken(const rest::RecordKind& kind, const rest::Field& field, const db::Value& value,
             std::optional<std::int64_t> except = std::nullopt);
  std::optional<StoredRow> find(const rest::RecordKind& kind, std::int64_t id);
  bool remove(const rest::RecordKind& kind, std::int64_t id);
  // Every record of the kind, by ascending id, with its id.
  std::vector<std::pair<std::int64_t, StoredRow>> all(const rest::RecordKind& kind);

  // ---- Window rows of a range, blank periods left out ----

  std::int64_t count_window_rows(const TimeRange& range);
  std::vector<activities::ActivityRecord> window_page(const TimeRange& range,
                                                      std::optional<activities::RowPage> page);

  // ---- The audio settings (a JSON object's text), nothing when never set ----

  std::optional<std::string> audio_settings();
  void set_audio_settings(const std::string& json);

  // ---- ActivityStore ----

  std::vector<activities::ActivityRecord> window_records(
      std::optional<Instant> start, std::optional<Instant> end,
      activities::RecordMembers members) override;
  activities::AudioRecords audio_records(std::optional<Instant> start, std::optional<Instant> end,
                                         activities::RecordMembers members) override;
  std::optional<activities::AppTitle> longest_window_pair(const TimeRange& range) override;
  std::optional<std::int64_t> max_window_duration() override;
  std::vector<std::pair<std::int64_t, std::int64_t>> window_seconds_by_start_hour(
      const TimeRange& range, std::chrono::seconds offset) override;
  std::vector<activities::StartAndDuration> window_starts(const TimeRange& range) override;
  std::vector<activities::StartAndDuration> window_starts_reaching_hour(
      Instant from, Instant before, std::optional<std::chrono::seconds> offset) override;

 private:
  // A statement whose $1 is the user; `params` follow as $2, $3, ...
  pg::Result run(const std::string& sql, std::vector<pg::Param> params = {});

  pg::Connection& c_;
  const std::string user_;
};

}  // namespace vk::team

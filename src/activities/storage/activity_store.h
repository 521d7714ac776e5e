// The reads of activity rows that the analyses make, as an interface: the
// analyses (combined activities, hourly totals, periodical totals, the
// longest window of an audio stretch) work on any store that answers them.
// SqliteActivityStore answers from the program's own database with the reads
// of activity_rows.h; another store (one user's rows on a shared database
// server) answers the same questions with the same meaning.
//
// Every read means what its namesake in activity_rows.h means: the ranges,
// the leaving out of blank periods, the order of the results.
//
// Thread rule: a store is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "activities/storage/activity_record.h"
#include "activities/storage/activity_rows.h"
#include "activities/storage/window_cursor.h"
#include "common/datetime.h"

namespace vk::activities {

class ActivityStore {
 public:
  virtual ~ActivityStore() = default;

  virtual std::vector<ActivityRecord> window_records(std::optional<Instant> start,
                                                     std::optional<Instant> end,
                                                     RecordMembers members) = 0;
  virtual AudioRecords audio_records(std::optional<Instant> start, std::optional<Instant> end,
                                     RecordMembers members) = 0;
  virtual std::optional<AppTitle> longest_window_pair(const TimeRange& range) = 0;
  virtual std::optional<std::int64_t> max_window_duration() = 0;
  virtual std::vector<std::pair<std::int64_t, std::int64_t>> window_seconds_by_start_hour(
      const TimeRange& range, std::chrono::seconds offset) = 0;
  virtual std::vector<StartAndDuration> window_starts(const TimeRange& range) = 0;
  virtual std::vector<StartAndDuration> window_starts_reaching_hour(
      Instant from, Instant before, std::optional<std::chrono::seconds> offset) = 0;
  // The window records of window_records one at a time, readable after the
  // request ended; nothing from a store that cannot hand them out so.
  virtual std::unique_ptr<WindowCursor> window_cursor(std::optional<Instant> start,
                                                      std::optional<Instant> end,
                                                      RecordMembers members) {
    (void)start, (void)end, (void)members;
    return nullptr;
  }
};

// The program's own database. `db` must outlive the store. Given the file
// `db` was opened from, the store also hands out cursors.
class SqliteActivityStore final : public ActivityStore {
 public:
  explicit SqliteActivityStore(db::Connection& db, std::optional<std::filesystem::path> file = {})
      : db_(db), file_(std::move(file)) {}

  std::vector<ActivityRecord> window_records(std::optional<Instant> start,
                                             std::optional<Instant> end,
                                             RecordMembers members) override;
  AudioRecords audio_records(std::optional<Instant> start, std::optional<Instant> end,
                             RecordMembers members) override;
  std::optional<AppTitle> longest_window_pair(const TimeRange& range) override;
  std::optional<std::int64_t> max_window_duration() override;
  std::vector<std::pair<std::int64_t, std::int64_t>> window_seconds_by_start_hour(
      const TimeRange& range, std::chrono::seconds offset) override;
  std::vector<StartAndDuration> window_starts(const TimeRange& range) override;
  std::vector<StartAndDuration> window_starts_reaching_hour(
      Instant from, Instant before, std::optional<std::chrono::seconds> offset) override;
  std::unique_ptr<WindowCursor> window_cursor(std::optional<Instant> start,
                                              std::optional<Instant> end,
                                              RecordMembers members) override;

 private:
  db::Connection& db_;
  std::optional<std::filesystem::path> file_;
};

}  // namespace vk::activities

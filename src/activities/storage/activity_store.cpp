#include "activities/storage/activity_store.h"

namespace vk::activities {

std::vector<ActivityRecord> SqliteActivityStore::window_records(std::optional<Instant> start,
                                                                std::optional<Instant> end,
                                                                RecordMembers members) {
  return read_window_records(db_, start, end, members);
}

AudioRecords SqliteActivityStore::audio_records(std::optional<Instant> start,
                                                std::optional<Instant> end, RecordMembers members) {
  return read_audio_records(db_, start, end, members);
}

std::optional<AppTitle> SqliteActivityStore::longest_window_pair(const TimeRange& range) {
  return activities::longest_window_pair(db_, range);
}

std::optional<std::int64_t> SqliteActivityStore::max_window_duration() {
  return activities::max_window_duration(db_);
}

std::vector<std::pair<std::int64_t, std::int64_t>>
SqliteActivityStore::window_seconds_by_start_hour(const TimeRange& range,
                                                  std::chrono::seconds offset) {
  return activities::window_seconds_by_start_hour(db_, range, offset);
}

std::vector<StartAndDuration> SqliteActivityStore::window_starts(const TimeRange& range) {
  return read_window_starts(db_, range);
}

std::vector<StartAndDuration> SqliteActivityStore::window_starts_reaching_hour(
    Instant from, Instant before, std::optional<std::chrono::seconds> offset) {
  return read_window_starts_reaching_hour(db_, from, before, offset);
}

std::unique_ptr<WindowCursor> SqliteActivityStore::window_cursor(std::optional<Instant> start,
                                                                 std::optional<Instant> end,
                                                                 RecordMembers members) {
  if (!file_) return nullptr;
  return std::make_unique<SqliteWindowCursor>(*file_, start, end, members);
}

}  // namespace vk::activities

#include "activities/modules/hour_totals.h"

#include <date/tz.h>

#include <algorithm>
#include <optional>

#include "activities/storage/activity_rows.h"

namespace vk::activities {
namespace {

using std::chrono::floor;
using std::chrono::hours;
using std::chrono::seconds;

int local_hour(Instant t, const date::time_zone* zone) {
  auto local = t + zone_offset(zone, t);
  auto since_midnight = local - floor<date::days>(local);
  return static_cast<int>(floor<hours>(since_midnight).count());
}

// The zone's offset when it is the same over the whole of [from, to].
std::optional<seconds> uniform_offset(const date::time_zone* zone, Instant from, Instant to) {
  auto info = zone->get_info(floor<seconds>(from));
  if (info.end <= floor<seconds>(to)) return std::nullopt;
  return info.offset;
}

}  // namespace

void apply_boundary_correction(HourBuckets& buckets, Instant start, std::int64_t duration,
                               const date::time_zone* zone) {
  auto local = date::local_time<std::chrono::microseconds>{
      (start + zone_offset(zone, start)).time_since_epoch()};
  auto boundary_local = floor<hours>(local) + hours(1);
  Instant boundary = from_wall_clock(zone, boundary_local);
  Instant end = start + seconds(duration);
  if (boundary > end) return;
  std::int64_t before = floor<seconds>(boundary - start).count();
  std::int64_t after = duration - before;
  auto since_midnight = boundary_local - floor<date::days>(boundary_local);
  int index = static_cast<int>(floor<hours>(since_midnight).count());
  if (index > 0) buckets[index - 1] -= after;
  buckets[index] += after;
}

HourBuckets total_event_time_by_hour(db::Connection& db, const TimeRange& range,
                                     const date::time_zone* zone) {
  SqliteActivityStore store(db);
  return total_event_time_by_hour(store, range, zone);
}

HourBuckets total_event_time_by_hour(ActivityStore& store, const TimeRange& range,
                                     const date::time_zone* zone) {
  HourBuckets buckets{};
  const std::int64_t longest = std::max<std::int64_t>(0, store.max_window_duration().value_or(0));
  const Instant earliest = range.start - seconds(longest) - seconds(1);
  const auto offset = uniform_offset(zone, earliest, range.end);

  // Step 1: whole durations by the hour in which each record starts.
  if (offset) {
    for (const auto& [hour, secs] : store.window_seconds_by_start_hour(range, *offset)) {
      buckets[hour % 24] += secs;
    }
  } else {
    for (const auto& r : store.window_starts(range)) {
      buckets[local_hour(r.start, zone)] += r.duration;
    }
  }

  // Step 2: the records overlapping the range that reach their first full
  // hour. The read keeps only those whose whole seconds reach the next hour;
  // the exact test (with the fraction) is made below.
  for (const auto& r : store.window_starts_reaching_hour(earliest, range.end, offset)) {
    if (r.start + seconds(r.duration) <= range.start) continue;
    apply_boundary_correction(buckets, r.start, r.duration, zone);
  }
  return buckets;
}

}  // namespace vk::activities

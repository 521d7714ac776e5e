// Time per hour of the day in the display zone (the hourly totals).
//
// The records of a range add their whole duration to the hour in which they
// start; then every record that overlaps the range and reaches its first full
// hour moves the seconds after that hour's start into that hour's bucket,
// taking them from the bucket before (nothing is taken at midnight). Only the
// first boundary of a record is looked at, and a record that began before the
// range takes from a bucket that never received it, which can turn negative.
#pragma once

#include <array>
#include <cstdint>

#include "activities/storage/activity_store.h"
#include "common/datetime.h"
#include "common/sqlite.h"

namespace date {
class time_zone;
}

namespace vk::activities {

using HourBuckets = std::array<std::int64_t, 24>;

// Adds the boundary correction of one record that overlaps the range.
void apply_boundary_correction(HourBuckets& buckets, Instant start, std::int64_t duration,
                               const date::time_zone* zone);

// Both steps over the window records of `store`; two reads besides the
// longest duration.
HourBuckets total_event_time_by_hour(ActivityStore& store, const TimeRange& range,
                                     const date::time_zone* zone);
// The same over the program's own database.
HourBuckets total_event_time_by_hour(db::Connection& db, const TimeRange& range,
                                     const date::time_zone* zone);

}  // namespace vk::activities

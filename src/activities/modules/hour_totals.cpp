#include "activities/modules/hour_totals.h"

#include <date/tz.h>

#include <optional>
#include <string>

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
  HourBuckets buckets{};
  const std::string lo = format_stored(range.start), hi = format_stored(range.end);

  std::int64_t longest = 0;
  {
    auto st = db.prepare("SELECT max(\"duration\") FROM \"activities_activity\"");
    if (st.step() && !st.is_null(0)) longest = std::max<std::int64_t>(0, st.get_int(0));
  }
  const Instant earliest = range.start - seconds(longest) - seconds(1);
  const auto offset = uniform_offset(zone, earliest, range.end);

  // Step 1: whole durations by the hour in which each record starts.
  if (offset) {
    auto st = db.prepare(
        "SELECT CAST(strftime('%H', \"start_time\", ?3) AS INTEGER), sum(\"duration\") "
        "FROM \"activities_activity\" WHERE \"start_time\" BETWEEN ?1 AND ?2 "
        "AND \"title\" <> 'blank' GROUP BY 1");
    st.bind(1, lo).bind(2, hi).bind(3, std::to_string(offset->count()) + " seconds");
    while (st.step()) buckets[st.get_int(0) % 24] += st.get_int(1);
  } else {
    auto st = db.prepare(
        "SELECT \"start_time\", \"duration\" FROM \"activities_activity\" "
        "WHERE \"start_time\" BETWEEN ?1 AND ?2 AND \"title\" <> 'blank'");
    st.bind(1, lo).bind(2, hi);
    while (st.step()) {
      if (auto t = parse_stored(st.get_text_view(0)))
        buckets[local_hour(*t, zone)] += st.get_int(1);
    }
  }

  // Step 2: the records overlapping the range that reach their first full
  // hour. The query keeps only those whose whole seconds reach the next hour;
  // the exact test (with the fraction) is made below.
  std::string sql =
      "SELECT \"start_time\", \"duration\" FROM \"activities_activity\" "
      "WHERE \"start_time\" >= ?1 AND \"start_time\" < ?2 AND \"title\" <> 'blank'";
  if (offset) {
    sql +=
        " AND (CAST(strftime('%s', \"start_time\") AS INTEGER) + ?3) % 3600 + \"duration\" >= 3600";
  }
  auto st = db.prepare(sql);
  st.bind(1, format_stored(earliest)).bind(2, hi);
  if (offset) st.bind(3, static_cast<std::int64_t>(offset->count()));
  while (st.step()) {
    auto start = parse_stored(st.get_text_view(0));
    if (!start) continue;
    std::int64_t duration = st.get_int(1);
    if (start.value() + seconds(duration) <= range.start) continue;
    apply_boundary_correction(buckets, *start, duration, zone);
  }
  return buckets;
}

}  // namespace vk::activities

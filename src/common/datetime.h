// Date-time texts of the system and the display time zone.
//
// An Instant is a UTC point in time with microsecond resolution. The texts:
//   stored form     "2024-05-01 00:00:00" or "2024-05-01 00:00:00.123456" (UTC; the
//                   fraction only when non-zero, then always six digits)
//   record form     ISO 8601 in the display zone with its offset,
//                   "2024-05-01T09:00:00.123456+09:00" (fraction as above)
//   display form    "2024-05-01 09:00:00" in the display zone
//   query form      "2024-05-01 00:00:00.000000" read in the display zone
//   sending form    "2024-05-01 09:00:00.123456+0900", the watchers' form
// All functions are thread-safe.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <date/date.h>

namespace date {
class time_zone;
}

namespace vk {

using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// The instants from `start` to `end`, both included.
struct TimeRange {
  Instant start;
  Instant end;
};

// The display time zone, "Asia/Tokyo".
inline constexpr const char* kDisplayZoneName = "Asia/Tokyo";
const date::time_zone* display_zone();

// Offset of `zone` from UTC at `t`.
std::chrono::seconds zone_offset(const date::time_zone* zone, Instant t);

// The instant whose wall-clock time in `zone` is `local`; for a wall-clock time
// that a zone skips or repeats, the earlier reading.
Instant from_wall_clock(const date::time_zone* zone,
                        date::local_time<std::chrono::microseconds> local);

std::string format_stored(Instant t);
std::optional<Instant> parse_stored(std::string_view text);

std::string format_iso(Instant t, const date::time_zone* zone = display_zone());
std::string format_display(Instant t, const date::time_zone* zone = display_zone());
std::string format_sending(Instant t, const date::time_zone* zone);

// A record member: YYYY-MM-DD, optionally followed by "T" or a blank and
// HH:MM[:SS[.f{1,6}]], optionally followed by Z, +HH, +HHMM or +HH:MM (or "-").
// Without a zone designator the text is a wall-clock time of the display zone.
std::optional<Instant> parse_iso_input(std::string_view text);

// A query parameter: "%Y-%m-%d %H:%M:%S.%f" (fraction of one to six digits,
// no offset), a wall-clock time of the display zone.
std::optional<Instant> parse_query_datetime(std::string_view text);

// The watchers' sending form: "%Y-%m-%d %H:%M:%S.%f" followed by +HHMM, +HH:MM or Z.
std::optional<Instant> parse_sending(std::string_view text);

}  // namespace vk

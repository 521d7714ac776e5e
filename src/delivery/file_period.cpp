#include "delivery/file_period.h"

#include <cstdio>

namespace vk::delivery {
namespace {

Instant midnight(date::local_days day, const date::time_zone* zone) {
  return from_wall_clock(zone, date::local_time<std::chrono::microseconds>{day});
}

}  // namespace

FilePeriod parse_file_period(std::string_view text) {
  if (text == "day") return FilePeriod::kDay;
  if (text == "week") return FilePeriod::kWeek;
  if (text == "month") return FilePeriod::kMonth;
  return FilePeriod::kNone;
}

PeriodSpan period_containing(Instant t, FilePeriod period, const date::time_zone* zone) {
  auto local =
      date::local_time<std::chrono::microseconds>{(t + zone_offset(zone, t)).time_since_epoch()};
  auto day = std::chrono::floor<date::days>(local);
  switch (period) {
    case FilePeriod::kDay:
      return {date::year_month_day{day}, midnight(day + date::days{1}, zone)};
    case FilePeriod::kWeek: {
      // Weeks run Sunday to Saturday: Sunday is weekday 0.
      unsigned weekday = date::weekday{day}.c_encoding();
      auto first = day - date::days{weekday};
      return {date::year_month_day{first}, midnight(first + date::days{7}, zone)};
    }
    case FilePeriod::kMonth: {
      date::year_month_day ymd{day};
      auto first = ymd.year() / ymd.month() / date::day{1};
      auto next = first + date::months{1};
      return {first, midnight(date::local_days{next}, zone)};
    }
    case FilePeriod::kNone:
      break;
  }
  return {date::year_month_day{day}, std::nullopt};
}

std::string day_text(date::year_month_day day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return buf;
}

}  // namespace vk::delivery

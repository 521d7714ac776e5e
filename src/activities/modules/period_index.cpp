#include "activities/modules/period_index.h"

#include <date/tz.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "common/text.h"

namespace vk::activities {
namespace {

using std::chrono::duration;
using std::chrono::floor;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::seconds;
using LocalTime = date::local_time<microseconds>;

enum class Period { kDay, kWeek, kMonth, kYear, kNone };

Period period_from(const std::string& kind) {
  if (kind == "day") return Period::kDay;
  if (kind == "week") return Period::kWeek;
  if (kind == "month") return Period::kMonth;
  if (kind == "year") return Period::kYear;
  return Period::kNone;
}

double carry_step(Period p) {
  switch (p) {
    case Period::kDay:
      return 3600;
    case Period::kYear:
      return 2592000;
    default:
      return 86400;
  }
}

std::string two_digits(unsigned n) {
  std::string s(2, '0');
  s[0] = static_cast<char>('0' + n / 10 % 10);
  s[1] = static_cast<char>('0' + n % 10);
  return s;
}

// Wall-clock times of the display zone, the zone's offset kept while it holds.
class LocalClock {
 public:
  LocalTime to_local(Instant t) {
    auto s = floor<seconds>(t);
    if (s < begin_ || s >= end_) {
      auto info = zone_->get_info(s);
      begin_ = info.begin;
      end_ = info.end;
      offset_ = info.offset;
    }
    return LocalTime{(t + offset_).time_since_epoch()};
  }

 private:
  const date::time_zone* zone_ = display_zone();
  date::sys_seconds begin_{seconds(1)}, end_{seconds(0)};
  seconds offset_{0};
};

// The slot of a wall-clock time and the end of that slot.
struct Placement {
  size_t slot;
  LocalTime slot_end;
};

Placement place(Period p, LocalTime t) {
  const auto day = floor<date::days>(t);
  switch (p) {
    case Period::kDay: {
      auto h = floor<hours>(t - day);
      return {static_cast<size_t>(h.count()), LocalTime{day + h + hours(1)}};
    }
    case Period::kWeek:
      return {date::weekday(day).c_encoding(), LocalTime{day + date::days(1)}};
    case Period::kMonth: {
      date::year_month_day ymd(day);
      return {static_cast<unsigned>(ymd.day()) - 1, LocalTime{day + date::days(1)}};
    }
    case Period::kYear: {
      date::year_month_day ymd(day);
      auto next = date::local_days((ymd.year() / ymd.month() / 1) + date::months(1));
      return {static_cast<unsigned>(ymd.month()) - 1, LocalTime{next}};
    }
    case Period::kNone:
      break;
  }
  return {static_cast<size_t>(-1), t};
}

}  // namespace

KindOfValue kind_of_value_from(std::string_view text) {
  const std::string s = text::ascii_lower(text);
  if (s == "strokes") return KindOfValue::STROKES;
  if (s == "scrolls") return KindOfValue::SCROLLS;
  if (s == "distance") return KindOfValue::DISTANCE;
  return KindOfValue::DURATION;
}

void CreateIndexMixin::set_period(std::string_view period, std::string_view value) {
  kind_of_period = period;
  std::transform(kind_of_period.begin(), kind_of_period.end(), kind_of_period.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  kind_of_value = kind_of_value_from(value);
}

std::vector<Slot> CreateIndexMixin::createArray() const {
  const Period p = period_from(kind_of_period);
  std::vector<Slot> slots;
  auto start_day = [&] {
    if (!period_start) {
      throw std::runtime_error("a " + kind_of_period + " period needs its start ('start')");
    }
    LocalClock clock;
    return floor<date::days>(clock.to_local(*period_start));
  };
  switch (p) {
    case Period::kDay:
      for (unsigned h = 0; h < 24; ++h) slots.push_back({two_digits(h)});
      break;
    case Period::kWeek: {
      static const char* const kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
      const auto first = start_day();
      for (int i = 0; i < 7; ++i) {
        const auto d = first + date::days(i);
        date::year_month_day ymd(d);
        slots.push_back({two_digits(static_cast<unsigned>(ymd.day())) + " (" +
                         kNames[date::weekday(d).c_encoding()] + ")"});
      }
      break;
    }
    case Period::kMonth: {
      date::year_month_day ymd(start_day());
      const unsigned last = static_cast<unsigned>(
          date::year_month_day_last(ymd.year() / ymd.month() / date::last).day());
      for (unsigned d = 1; d <= last; ++d) slots.push_back({two_digits(d)});
      break;
    }
    case Period::kYear:
      for (unsigned m = 1; m <= 12; ++m) slots.push_back({two_digits(m)});
      break;
    case Period::kNone:
      break;
  }
  return slots;
}

std::vector<Slot> CreateIndexMixin::createIndexData(
    const std::vector<ActivityRecord>& records) const {
  std::vector<const ActivityRecord*> all;
  all.reserve(records.size());
  for (const auto& r : records) all.push_back(&r);
  return createIndexData(all);
}

std::vector<Slot> CreateIndexMixin::createIndexData(
    const std::vector<const ActivityRecord*>& records) const {
  std::vector<Slot> slots = createArray();
  const Period p = period_from(kind_of_period);
  if (slots.empty()) return slots;
  const double step = carry_step(p);
  LocalClock clock;

  for (const ActivityRecord* record : records) {
    const ActivityRecord& r = *record;
    if (!r.start_time) continue;
    const LocalTime start = clock.to_local(*r.start_time);
    const Placement at = place(p, start);
    if (at.slot >= slots.size()) continue;  // not among this period's slots

    if (kind_of_value != KindOfValue::DURATION) {
      if (!r.scrolls) continue;  // no input counts (audio)
      double add = 0;
      switch (kind_of_value) {
        case KindOfValue::STROKES:
          add = static_cast<double>(r.strokes.value_or(0));
          break;
        case KindOfValue::SCROLLS:
          add = static_cast<double>(*r.scrolls);
          break;
        default: {
          const double x = r.distance_x.value_or(0), y = r.distance_y.value_or(0);
          add = std::sqrt(x * x + y * y);
        }
      }
      slots[at.slot].value += add;
      continue;
    }

    const std::int64_t secs = r.duration.value_or(0);
    const LocalTime end = start + seconds(secs);
    if (end <= at.slot_end) {
      slots[at.slot].value += static_cast<double>(secs);
      continue;
    }
    double after = duration<double>(end - at.slot_end).count();
    slots[at.slot].value += static_cast<double>(secs) - after;
    for (size_t i = at.slot + 1; i < slots.size(); ++i) {
      if (after < step) {
        slots[i].value += after;
        break;
      }
      slots[i].value += step;
      after -= step;
    }
  }
  return slots;
}

}  // namespace vk::activities

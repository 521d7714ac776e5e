// The period index: one period (a day, week, month or year) cut into slots
// (hours, weekdays, days of the month, months), each with a label and a value,
// and activity records added into them. Durations that cross the end of
// their slot carry over into the following slots; what runs past the last
// slot is dropped. Times are wall-clock times of the display zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "activities/storage/activity_record.h"
#include "common/datetime.h"

namespace vk::activities {

struct Slot {
  std::string index;  // the label
  double value = 0;
};

enum class KindOfValue { DURATION = 0, STROKES = 1, SCROLLS = 2, DISTANCE = 3 };

// "duration", "strokes", "scrolls" or "distance" in any letter case; anything
// else is DURATION.
KindOfValue kind_of_value_from(std::string_view text);

class CreateIndexMixin {
 public:
  // The empty slots of the period. A kind of period other than "day",
  // "week", "month" and "year" has none. "week" and "month" need the period
  // start (std::runtime_error without it); a week starts on a Sunday.
  std::vector<Slot> createArray() const;
  // The slots filled with `records` (start_time, duration and the input
  // counts are read). A record is placed by the hour, weekday, day or month
  // of its start whatever its date; one whose slot is not among the period's
  // slots is left out. Input-count kinds add only records that carry counts
  // and never spread over slots.
  std::vector<Slot> createIndexData(const std::vector<const ActivityRecord*>& records) const;
  std::vector<Slot> createIndexData(const std::vector<ActivityRecord>& records) const;

 protected:
  // The kind of period ("day", "week", "month", "year") and of value (as
  // kind_of_value_from reads it), in any letter case.
  void set_period(std::string_view kind_of_period, std::string_view kind_of_value);

  std::string kind_of_period = "day";  // lower case
  KindOfValue kind_of_value = KindOfValue::DURATION;
  std::optional<Instant> period_start;
};

}  // namespace vk::activities

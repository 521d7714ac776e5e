// The periods of the file producer: which file a record belongs in.
#pragma once

#include <date/date.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/datetime.h"

namespace vk::delivery {

enum class FilePeriod {
  kDay,    // from local midnight to the next
  kWeek,   // from midnight of the Sunday on or before the day, seven days
  kMonth,  // from midnight of the first day of the month to the next month's
  kNone,   // one open-ended period: the file is never replaced
};

// "day", "week" or "month"; every other text (the configuration's "None"
// among them) means no rotation.
FilePeriod parse_file_period(std::string_view text);

struct PeriodSpan {
  date::year_month_day first_day;  // names the file
  std::optional<Instant> end;      // where the next period starts; absent for kNone
};

// The period of kind `period`, in `zone`, that contains `t`. Without rotation
// the period starts on the local day of `t`.
PeriodSpan period_containing(Instant t, FilePeriod period, const date::time_zone* zone);

// "2024-05-01".
std::string day_text(date::year_month_day day);

}  // namespace vk::delivery

// The work-hours report: per day of the display zone, the first start, the
// last end, the working time, the pauses and the top categories of a
// perspective, with totals.
//
// The figures are those of the working-time chart (createWorkingTime): a day's
// records are the combined window and audio activity of that day (blank
// periods left out), a pause of more than three minutes separates two work
// stretches, and the working time is the sum of the stretches. A pause of
// recording leaves no record, so it counts as a pause like any other gap. A
// record belongs to the day it starts on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "common/sqlite.h"

namespace vk::activities {

struct CategoryTime {
  std::string name;   // "未分類" for the records that no rule matched
  std::string color;  // the category's background colour
  std::int64_t seconds = 0;
};

struct WorkDay {
  date::year_month_day day;
  std::optional<Instant> first_start;  // none on a day without records
  std::optional<Instant> last_end;
  std::int64_t working_seconds = 0;
  std::int64_t pause_seconds = 0;            // between first start and last end, not working
  std::int64_t pauses = 0;                   // breaks between work stretches
  std::vector<CategoryTime> top_categories;  // longest first
};

struct WorkHoursReport {
  std::vector<WorkDay> days;
  std::int64_t working_seconds = 0;
  std::int64_t pause_seconds = 0;
  std::int64_t pauses = 0;
  std::int64_t days_worked = 0;
  std::vector<CategoryTime> top_categories;  // over the whole report
};

struct WorkHoursQuery {
  date::year_month_day first;  // first and last day, both included
  date::year_month_day last;
  std::int64_t show_policy = 0;             // audio policy, as for the chart
  std::optional<std::int64_t> perspective;  // none: no categories
  int top = 3;                              // categories per day
};

// The most days one report covers.
inline constexpr int kMaxReportDays = 62;

// Throws InvalidInput for a period that is reversed or longer than
// kMaxReportDays, std::runtime_error (from the model) for an unknown
// perspective.
WorkHoursReport work_hours_report(db::Connection& db, const WorkHoursQuery& query);

}  // namespace vk::activities

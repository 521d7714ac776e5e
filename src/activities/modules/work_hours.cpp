#include "activities/modules/work_hours.h"

#include <algorithm>
#include <map>
#include <memory>

#include "activities/modules/combined_activities.h"
#include "activities/modules/perspective_model.h"
#include "activities/modules/sort_out.h"
#include "activities/modules/working_time.h"
#include "common/errors.h"

namespace vk::activities {
namespace {

using std::chrono::microseconds;

constexpr const char* kUncategorized = "未分類";

// The instant at which `day` begins in the display zone.
Instant day_start(date::year_month_day day) {
  return from_wall_clock(display_zone(), date::local_time<microseconds>(date::local_days(day)));
}

std::int64_t seconds_between(Instant a, Instant b) {
  return std::chrono::duration_cast<std::chrono::seconds>(b - a).count();
}

// Category totals keyed by name, so that the report's totals can add days.
using CategoryTotals = std::map<std::string, CategoryTime>;

std::vector<CategoryTime> top_of(const CategoryTotals& totals, int top) {
  std::vector<CategoryTime> list;
  for (const auto& [name, c] : totals) list.push_back(c);
  std::stable_sort(list.begin(), list.end(), [](const CategoryTime& a, const CategoryTime& b) {
    return a.seconds > b.seconds;
  });
  if (top >= 0 && list.size() > static_cast<size_t>(top)) list.resize(top);
  return list;
}

}  // namespace

WorkHoursReport work_hours_report(db::Connection& db, const WorkHoursQuery& query) {
  const auto first = date::sys_days(query.first);
  const auto last = date::sys_days(query.last);
  if (last < first) throw InvalidInput("期間の終わりが始まりより前です。");
  if ((last - first).count() + 1 > kMaxReportDays) {
    throw InvalidInput("一度に集計できるのは " + std::to_string(kMaxReportDays) + " 日までです。");
  }
  std::unique_ptr<CategorizeModel> model;
  if (query.perspective) model = ModelCreator::create(db, *query.perspective);

  WorkHoursReport report;
  CategoryTotals all_categories;
  for (auto d = first; d <= last; d += date::days(1)) {
    WorkDay day;
    day.day = date::year_month_day(d);
    const Instant from = day_start(day.day);
    const Instant to = day_start(date::year_month_day(d + date::days(1))) - microseconds(1);
    const auto records = get_combined_activities(db, from, to, query.show_policy);
    const auto stretches = createWorkingTime(records);
    if (!stretches.empty()) {
      day.first_start = stretches.front().start_time;
      day.last_end = stretches.back().end_time;
      for (const auto& s : stretches)
        day.working_seconds += seconds_between(s.start_time, s.end_time);
      day.pause_seconds = seconds_between(*day.first_start, *day.last_end) - day.working_seconds;
      day.pauses = static_cast<std::int64_t>(stretches.size()) - 1;
      report.days_worked += 1;
    }
    if (model && !records.empty()) {
      CategoryTotals totals;
      for (const auto& group : sortOut(pointers_to(records), *model)) {
        std::int64_t seconds = 0;
        for (const auto* r : group.activities) seconds += r->duration.value_or(0);
        const bool matched = group.head && group.head->categoryId;
        const std::string name = matched ? group.head->categoryName : std::string(kUncategorized);
        auto& c = totals[name];
        c.name = name;
        if (group.head) c.color = group.head->backgroundColor;
        c.seconds += seconds;
        auto& t = all_categories[name];
        t.name = name;
        t.color = c.color;
        t.seconds += seconds;
      }
      day.top_categories = top_of(totals, query.top);
    }
    report.working_seconds += day.working_seconds;
    report.pause_seconds += day.pause_seconds;
    report.pauses += day.pauses;
    report.days.push_back(std::move(day));
  }
  report.top_categories = top_of(all_categories, query.top);
  return report;
}

}  // namespace vk::activities

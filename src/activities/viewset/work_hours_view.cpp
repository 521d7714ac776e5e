#include "activities/viewset/work_hours_view.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "activities/modules/work_hours.h"
#include "common/csv.h"
#include "common/errors.h"
#include "common/json.h"
#include "rest/query_params.h"

namespace vk::activities {
namespace {

using activities::CategoryTime;
using activities::WorkDay;
using activities::WorkHoursReport;

const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

date::year_month_day day_param(const rest::RequestContext& ctx, const char* name) {
  const auto text = ctx.query(name);
  if (!text) throw InvalidInput(std::string(name) + " を YYYY-MM-DD の形で指定してください。");
  int y = 0, m = 0, d = 0;
  const char* p = text->data();
  const char* end = p + text->size();
  auto read = [&](int& v, int digits) {
    auto [next, ec] = std::from_chars(p, std::min(p + digits, end), v);
    bool ok = ec == std::errc() && next == p + digits;
    p = next;
    return ok;
  };
  bool ok = text->size() == 10 && read(y, 4) && p < end && *p++ == '-' && read(m, 2) && p < end &&
            *p++ == '-' && read(d, 2);
  const date::year_month_day day(date::year(y), date::month(static_cast<unsigned>(m)),
                                 date::day(static_cast<unsigned>(d)));
  if (!ok || !day.ok() || y < 1900) {
    throw InvalidInput(std::string(name) + " を YYYY-MM-DD の形で指定してください。");
  }
  return day;
}

// An integer parameter; a value that does not read is refused with a message
// (400) like every other input of this report.
std::int64_t int_param(const rest::RequestContext& ctx, const char* name, std::int64_t fallback) {
  try {
    return rest::integer_param(ctx, name, fallback);
  } catch (const std::runtime_error&) {
    throw InvalidInput(std::string(name) + " は整数で指定してください。");
  }
}

std::string day_text(date::year_month_day day) {
  return date::format("%Y-%m-%d", date::sys_days(day));
}

std::string weekday_of(date::year_month_day day) {
  return kWeekdays[date::weekday(date::sys_days(day)).c_encoding()];
}

// "HH:MM" of `t` in the display zone.
std::string clock_text(Instant t) { return format_display(t).substr(11, 5); }

// "H:MM" of a duration, rounded down to the minute.
std::string duration_text(std::int64_t seconds) {
  const auto minutes = seconds / 60;
  std::string mm = std::to_string(minutes % 60);
  if (mm.size() < 2) mm = "0" + mm;
  return std::to_string(minutes / 60) + ":" + mm;
}

Json categories_json(const std::vector<CategoryTime>& list) {
  Json out = Json::array();
  for (const auto& c : list)
    out.push_back({{"name", c.name}, {"color", c.color}, {"seconds", c.seconds}});
  return out;
}

std::string categories_text(const std::vector<CategoryTime>& list) {
  std::string text;
  for (const auto& c : list) {
    if (!text.empty()) text += " / ";
    text += c.name + " " + duration_text(c.seconds);
  }
  return text;
}

Json report_json(const activities::WorkHoursQuery& q, const WorkHoursReport& r) {
  Json days = Json::array();
  for (const WorkDay& d : r.days) {
    days.push_back({{"date", day_text(d.day)},
                    {"weekday", weekday_of(d.day)},
                    {"first_start", d.first_start ? Json(format_iso(*d.first_start)) : Json()},
                    {"last_end", d.last_end ? Json(format_iso(*d.last_end)) : Json()},
                    {"working_seconds", d.working_seconds},
                    {"pause_seconds", d.pause_seconds},
                    {"pauses", d.pauses},
                    {"categories", categories_json(d.top_categories)}});
  }
  return {{"start", day_text(q.first)},
          {"end", day_text(q.last)},
          {"days", std::move(days)},
          {"totals",
           {{"working_seconds", r.working_seconds},
            {"pause_seconds", r.pause_seconds},
            {"pauses", r.pauses},
            {"days_worked", r.days_worked},
            {"categories", categories_json(r.top_categories)}}}};
}

std::string report_csv(const WorkHoursReport& r, bool with_categories) {
  std::string out = "\xEF\xBB\xBF";
  std::vector<std::string> head = {"日付",     "曜日",     "始業",    "終業",
                                   "作業時間", "休憩時間", "休憩回数"};
  if (with_categories) head.push_back("主なカテゴリ");
  out += csv_row(head);
  for (const WorkDay& d : r.days) {
    const bool worked = d.first_start.has_value();
    std::vector<std::string> row = {day_text(d.day),
                                    weekday_of(d.day),
                                    worked ? clock_text(*d.first_start) : "",
                                    worked ? clock_text(*d.last_end) : "",
                                    duration_text(d.working_seconds),
                                    duration_text(d.pause_seconds),
                                    std::to_string(d.pauses)};
    if (with_categories) row.push_back(categories_text(d.top_categories));
    out += csv_row(row);
  }
  std::vector<std::string> total = {"合計",
                                    std::to_string(r.days_worked) + "日",
                                    "",
                                    "",
                                    duration_text(r.working_seconds),
                                    duration_text(r.pause_seconds),
                                    std::to_string(r.pauses)};
  if (with_categories) total.push_back(categories_text(r.top_categories));
  out += csv_row(total);
  return out;
}

}  // namespace

rest::Response WorkHoursView::get(rest::RequestContext& ctx) {
  activities::WorkHoursQuery q;
  q.first = day_param(ctx, "start");
  q.last = day_param(ctx, "end");
  q.show_policy = int_param(ctx, "show_policy", 0);
  const auto p_id = ctx.query("p_id").value_or("").empty() ? 0 : int_param(ctx, "p_id", 0);
  if (p_id != 0) q.perspective = p_id;
  const auto top = int_param(ctx, "top", 3);
  if (top < 1 || top > 10) throw InvalidInput("top は 1 から 10 で指定してください。");
  q.top = static_cast<int>(top);
  const WorkHoursReport report = activities::work_hours_report(ctx.db(), q);

  if (ctx.query("format").value_or("") == "csv") {
    rest::Response r;
    r.status = 200;
    r.content_type = "text/csv; charset=utf-8";
    r.body = report_csv(report, q.perspective.has_value());
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"work_hours_" +
                                                      day_text(q.first) + "_" + day_text(q.last) +
                                                      ".csv\"");
    return r;
  }
  return rest::Response::json(200, report_json(q, report));
}

}  // namespace vk::activities

#include "activities/viewset/working_time_chart_view.h"

#include "activities/modules/combined_activities.h"
#include "activities/modules/working_time.h"
#include "rest/json_writer.h"
#include "rest/query_params.h"

namespace vk::activities {
namespace {

struct WorkingTimeSerializer {
  static void write(rest::JsonWriter& w, const WorkingTime& bar) {
    w.begin_object();
    w.key("title").value(bar.title);
    w.key("color").value(bar.color);
    w.key("start_time").value(format_iso(bar.start_time));
    w.key("end_time").value(format_iso(bar.end_time));
    w.end_object();
  }
};

}  // namespace

rest::Response WorkingTimeChartView::get(rest::RequestContext& ctx) {
  const TimeRange range = rest::required_range(ctx);
  const std::int64_t policy = rest::integer_param(ctx, "show_policy", 0);
  const std::int64_t p_id = rest::integer_param(ctx, "p_id", rest::EmptyValue::kAbsent).value_or(0);
  std::vector<WorkingTime> bars;
  if (p_id == 0) {
    bars = createWorkingTime(get_combined_activities(ctx.db(), range.start, range.end, policy,
                                                     {.app = false, .title = false}));
  } else {
    auto model = ModelCreator::create(ctx.db(), p_id);
    bars = createDetailedWorkingTime(
        get_combined_activities(ctx.db(), range.start, range.end, policy), *model);
  }
  rest::JsonWriter w;
  w.reserve(bars.size() * 120 + 16);
  w.begin_array();
  for (const auto& bar : bars) WorkingTimeSerializer::write(w, bar);
  w.end_array();
  return rest::Response::json_text(200, w.take());
}

}  // namespace vk::activities

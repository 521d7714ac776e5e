#include "activities/viewset/periodical_graph_view.h"

#include "activities/serializers/periodical_graph_serializer.h"
#include "rest/query_params.h"

namespace vk::activities {

void TotalEventTimeForPeriodicalGraph::evaluate_params(const rest::RequestContext& ctx) {
  set_period(rest::lower_param(ctx, "kind_of_period", "day"),
             rest::lower_param(ctx, "kind_of_value"));
}

std::vector<ActivityRecord> TotalEventTimeForPeriodicalGraph::get_combined_queryset(
    rest::RequestContext& ctx) {
  auto records = MergedEventView::get_combined_queryset(ctx);
  period_start = start_datetime;
  return records;
}

rest::Response TotalEventTimeForPeriodicalGraph::list(rest::RequestContext& ctx) {
  evaluate_params(ctx);
  const auto slots = createIndexData(get_combined_queryset(ctx));
  rest::JsonWriter w;
  PeriodicalGraphSerializer::write_all(w, slots);
  return rest::Response::json_text(200, w.take());
}

}  // namespace vk::activities

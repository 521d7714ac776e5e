#include "activities/viewset/periodical_categories_view.h"

#include <stdexcept>

#include "activities/serializers/category_serializers.h"
#include "rest/query_params.h"

namespace vk::activities {

void PeriodicalCategoriesView::evaluate_params(const rest::RequestContext& ctx) {
  SortOutByCategoriesView::evaluate_params(ctx);
  set_period(rest::lower_param(ctx, "kind_of_period", "day"),
             rest::lower_param(ctx, "kind_of_value"));
}

std::vector<ActivityRecord> PeriodicalCategoriesView::get_combined_queryset(
    rest::RequestContext& ctx) {
  auto records = SortOutByCategoriesView::get_combined_queryset(ctx);
  if (!start_datetime) throw std::runtime_error("query parameter 'start' is missing");
  period_start = start_datetime;
  return records;
}

rest::Response PeriodicalCategoriesView::list(rest::RequestContext& ctx) {
  evaluate_params(ctx);
  const auto records = get_combined_queryset(ctx);
  const auto groups = sorted_groups(ctx, records);
  rest::JsonWriter w;
  w.begin_array();
  if (groups.empty()) {
    PeriodicalCategorySerializer::write(w, nullptr, createArray());
  }
  for (const auto& g : groups) {
    PeriodicalCategorySerializer::write(w, g.head, createIndexData(g.activities));
  }
  w.end_array();
  return rest::Response::json_text(200, w.take());
}

}  // namespace vk::activities

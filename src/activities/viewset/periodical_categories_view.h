// GET /api/Activity/periodical_categories/: the period graph of each category
// of a perspective. Query parameters: `p_id` (required), `c_id`,
// `kind_of_period`, `kind_of_value`, `start` (required; the period start),
// `end`, `show_policy`. Answers {"name", "backgroundColor", "data_array"} per
// group in the order of its first record; without any group one element
// with nulls and empty slots.
#pragma once

#include "activities/modules/period_index.h"
#include "activities/viewset/categorized_views.h"

namespace vk::activities {

class PeriodicalCategoriesView : public SortOutByCategoriesView, protected CreateIndexMixin {
 protected:
  void evaluate_params(const rest::RequestContext& ctx) override;
  // The combined records; `start` is required and sets the period start.
  std::vector<ActivityRecord> get_combined_queryset(rest::RequestContext& ctx) override;
  rest::Response list(rest::RequestContext& ctx) override;
  RecordMembers members_needed() const override { return {.app = true, .title = true}; }
};

}  // namespace vk::activities

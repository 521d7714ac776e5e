// GET /api/Activity/total_event_time_for_periodical/: the period graph of all
// combined activity of a range. Query parameters: `kind_of_period` ("day",
// "week", "month", "year"; "day" by default), `kind_of_value` ("duration",
// "strokes", "scrolls", "distance"; duration by default), `start` (also the
// period start; required for week and month), `end`, `show_policy`.
// Answers one {"index", "value"} per slot, in slot order.
#pragma once

#include "activities/modules/period_index.h"
#include "activities/viewset/merged_event_view.h"

namespace vk::activities {

class TotalEventTimeForPeriodicalGraph : public MergedEventView, protected CreateIndexMixin {
 protected:
  // Reads `kind_of_period` and `kind_of_value`.
  void evaluate_params(const rest::RequestContext& ctx) override;
  // The combined records; also sets the period start from `start`.
  std::vector<ActivityRecord> get_combined_queryset(rest::RequestContext& ctx) override;
  rest::Response list(rest::RequestContext& ctx) override;
  RecordMembers members_needed() const override { return {.app = false, .title = false}; }
};

}  // namespace vk::activities

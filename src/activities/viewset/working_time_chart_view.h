// GET /api/Activity/working_time_chart/: the bars of the working-time chart
// of a period. Query parameters: `start`, `end` (required, query form),
// `show_policy`, `p_id` (absent, empty or 0: work stretches; otherwise one
// bar per record coloured by that perspective). Answers {"title", "color",
// "start_time", "end_time"} per bar in time order.
#pragma once

#include "rest/endpoint.h"

namespace vk::activities {

class WorkingTimeChartView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::activities

// The analyses of the desktop program over one user's rows: the same
// endpoint classes and analysis code, with the store step reading UserRows.
//
//   api/Activity/time_period/                       the window records of a range
//   api/Activity/paginated_event/                   the same, paged
//   api/Activity/total_event_time_by_hour/          hourly totals
//   api/Activity/total_event_time_for_periodical/   periodical totals
//   api/Activity/merged_event/                      merged events
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rest/http.h"
#include "rest/request_context.h"
#include "team/user_rows.h"

namespace vk::team {

// The answer of the analysis at `rel` (the path under the base, "api/..."),
// or nothing when `rel` names none.
// The analyses a user may ask of their rows: each path (relative to the base
// path) with its endpoint.
using AnalysisEndpoint = rest::Response (*)(rest::RequestContext& ctx, UserRows& rows);
std::vector<std::pair<std::string, AnalysisEndpoint>> analysis_routes();

}  // namespace vk::team

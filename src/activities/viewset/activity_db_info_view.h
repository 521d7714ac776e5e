// ActivityDbInfoView: GET /api/Activity/activity_db_info/<pk>/ (pk ignored).
// The extent of the window table, or of the audio table when `table` is
// "audio" in any letter case: {"startTime", "endTime", "count"}, the earliest
// and latest start in the display form ("" when empty), and the row count.
#pragma once

#include "rest/endpoint.h"

namespace vk::activities {

class ActivityDbInfoView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::activities

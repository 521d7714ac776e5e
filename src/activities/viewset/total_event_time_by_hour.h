// TotalEventTimeByHour: GET /api/Activity/total_event_time_by_hour/?start=&end=
// answers 24 hour buckets {"hour": "00".."23", "duration": seconds}.
#pragma once

#include "rest/endpoint.h"

namespace vk::activities {

class TotalEventTimeByHour : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::activities

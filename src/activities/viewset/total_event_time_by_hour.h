// TotalEventTimeByHour: GET /api/Activity/total_event_time_by_hour/?start=&end=
// answers 24 hour buckets {"hour": "00".."23", "duration": seconds}.
#pragma once

#include "activities/storage/activity_store.h"
#include "rest/endpoint.h"

namespace vk::activities {

class TotalEventTimeByHour : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
  // Where the window records come from: the request's database, unless a
  // variant reads another store.
  virtual rest::Response answer(rest::RequestContext& ctx, ActivityStore& store);
};

}  // namespace vk::activities

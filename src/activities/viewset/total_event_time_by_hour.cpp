#include "activities/viewset/total_event_time_by_hour.h"

#include "activities/modules/hour_totals.h"
#include "activities/serializers/by_hour_serializer.h"
#include "rest/query_params.h"

namespace vk::activities {

rest::Response TotalEventTimeByHour::get(rest::RequestContext& ctx) {
  auto range = rest::required_range(ctx);
  auto buckets = total_event_time_by_hour(ctx.db(), range, display_zone());
  return rest::Response::json_text(200, ByHourSerializer::to_json(buckets));
}

}  // namespace vk::activities

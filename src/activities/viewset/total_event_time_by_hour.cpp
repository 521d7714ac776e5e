#include "activities/viewset/total_event_time_by_hour.h"

#include "activities/modules/hour_totals.h"
#include "activities/serializers/by_hour_serializer.h"
#include "rest/query_params.h"

namespace vk::activities {

rest::Response TotalEventTimeByHour::get(rest::RequestContext& ctx) {
  SqliteActivityStore store(ctx.db());
  return answer(ctx, store);
}

rest::Response TotalEventTimeByHour::answer(rest::RequestContext& ctx, ActivityStore& store) {
  auto range = rest::required_range(ctx);
  auto buckets = total_event_time_by_hour(store, range, display_zone());
  return rest::Response::json_text(200, ByHourSerializer::to_json(buckets));
}

}  // namespace vk::activities

#include "activities/viewset/activity_viewset.h"

#include "activities/records.h"
#include "activities/serializers/activity_serializer.h"
#include "common/sqlite.h"

namespace vk::activities {

ActivityViewSet::ActivityViewSet() : RecordViewSet(activity_kind()) {}

rest::Response BulkCreateActivityView::post(rest::RequestContext& ctx) {
  const Json& data = ctx.data();
  if (!data.is_array()) return ActivityViewSet().handle(ctx);
  ActivitySerializer serializer;
  return rest::Response::json_text(201, rest::create_all(ctx.db(), serializer, data));
}

}  // namespace vk::activities

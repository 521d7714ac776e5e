#include "activities/viewset/activity_viewset.h"

#include "activities/modules/privacy_screen.h"
#include "activities/records.h"
#include "activities/serializers/activity_serializer.h"
#include "activities/viewset/screened_write.h"
#include "common/sqlite.h"

namespace vk::activities {

ActivityViewSet::ActivityViewSet() : RecordViewSet(activity_kind()) {}

rest::Response ActivityViewSet::create(rest::RequestContext& ctx) {
  Json body = ctx.take_data();
  screen_activity_body(*entry_rules(ctx.paths()), body);
  return screened_create(ctx, serializer_, body);
}

rest::Response ActivityViewSet::update(rest::RequestContext& ctx, std::int64_t id, bool partial) {
  Json body = ctx.take_data();
  if (partial) complete_pairs(ctx.db(), kActivityTable, id, body, {{"app", "title"}});
  screen_activity_body(*entry_rules(ctx.paths()), body);
  return screened_update(ctx, serializer_, id, partial, body);
}

rest::Response BulkCreateActivityView::post(rest::RequestContext& ctx) {
  if (!ctx.data().is_array()) return ActivityViewSet().handle(ctx);
  Json data = ctx.take_data();
  const auto rules = entry_rules(ctx.paths());
  for (auto& record : data) screen_activity_body(*rules, record);
  ActivitySerializer serializer;
  return rest::Response::json_text(201, rest::create_all(ctx.db(), serializer, data));
}

}  // namespace vk::activities

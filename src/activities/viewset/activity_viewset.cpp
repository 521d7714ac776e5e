#include "activities/viewset/activity_viewset.h"

#include "activities/record_writes.h"
#include "activities/records.h"
#include "activities/serializers/activity_serializer.h"
#include "activities/storage/sqlite_activity_writer.h"

namespace vk::activities {

ActivityViewSet::ActivityViewSet() : RecordViewSet(activity_kind()) {}

rest::Response ActivityViewSet::create(rest::RequestContext& ctx) {
  SqliteActivityWriter writer(ctx.db(), ctx.paths());
  return rest::Response::json_text(
      201, create_record(ctx.db(), writer, serializer_, RecordTable::kActivity, ctx.take_data()));
}

rest::Response ActivityViewSet::update(rest::RequestContext& ctx, std::int64_t id, bool partial) {
  SqliteActivityWriter writer(ctx.db(), ctx.paths());
  return rest::Response::json_text(
      200, change_record(ctx.db(), writer, serializer_, RecordTable::kActivity, id, partial,
                         ctx.take_data()));
}

rest::Response BulkCreateActivityView::post(rest::RequestContext& ctx) {
  if (!ctx.data().is_array()) return ActivityViewSet().handle(ctx);
  SqliteActivityWriter writer(ctx.db(), ctx.paths());
  return rest::Response::json_text(201, create_records(ctx.db(), writer, ActivitySerializer(),
                                                       RecordTable::kActivity, ctx.take_data()));
}

}  // namespace vk::activities

#include "activities/viewset/audio_activity_views.h"

#include "activities/modules/longest_duration.h"
#include "activities/record_writes.h"
#include "activities/records.h"
#include "activities/serializers/audio_activity_serializer.h"
#include "activities/storage/activity_rows.h"
#include "activities/storage/activity_store.h"
#include "activities/storage/sqlite_activity_writer.h"
#include "common/datetime.h"
#include "rest/query_params.h"
#include "rest/record_serializer.h"
#include "rest/row_stream.h"

namespace vk::activities {

void CreateAudioActivityView::complete_record(rest::RequestContext& ctx, Json& record) {
  SqliteActivityStore store(ctx.db());
  complete_sent_audio(store, record);
}

rest::Response CreateAudioActivityView::post(rest::RequestContext& ctx) {
  Json body = ctx.take_data();
  SqliteActivityWriter writer(ctx.db(), ctx.paths());
  if (body.is_array()) {
    // Before the per-record lookups, which cost one query each.
    rest::check_record_count(body);
    for (auto& record : body) complete_record(ctx, record);
    return rest::Response::json_text(
        201, CreateAudioActivityListSerializer::create(ctx.db(), writer, body));
  }
  complete_record(ctx, body);
  return rest::Response::json_text(201, create_record(ctx.db(), writer, AudioActivitySerializer(),
                                                      RecordTable::kAudioActivity, body));
}

rest::Response AudioActivityView::get(rest::RequestContext& ctx) {
  const TimeRange range = rest::required_range(ctx);
  return rest::stream_rows(
      ctx.paths().db(),
      [&](db::Connection& db) {
        return select_audio_rows(db, AudioActivitySerializer().select_list(), range);
      },
      &FormattedAudioActivitySerializer::write);
}

AudioActicityUpdateView::AudioActicityUpdateView() : RecordViewSet(audio_activity_kind()) {}

rest::Response AudioActicityUpdateView::create(rest::RequestContext& ctx) {
  SqliteActivityWriter writer(ctx.db(), ctx.paths());
  return rest::Response::json_text(
      201,
      create_record(ctx.db(), writer, serializer_, RecordTable::kAudioActivity, ctx.take_data()));
}

rest::Response AudioActicityUpdateView::update(rest::RequestContext& ctx, std::int64_t id,
                                               bool partial) {
  SqliteActivityWriter writer(ctx.db(), ctx.paths());
  return rest::Response::json_text(
      200, change_record(ctx.db(), writer, serializer_, RecordTable::kAudioActivity, id, partial,
                         ctx.take_data()));
}

}  // namespace vk::activities

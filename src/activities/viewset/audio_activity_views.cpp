#include "activities/viewset/audio_activity_views.h"

#include "activities/modules/longest_duration.h"
#include "activities/modules/privacy_screen.h"
#include "activities/records.h"
#include "activities/serializers/audio_activity_serializer.h"
#include "activities/storage/activity_rows.h"
#include "activities/storage/activity_store.h"
#include "activities/viewset/screened_write.h"
#include "common/datetime.h"
#include "rest/query_params.h"
#include "rest/record_serializer.h"
#include "rest/row_stream.h"

namespace vk::activities {

void CreateAudioActivityView::complete_record(rest::RequestContext& ctx, Json& record) {
  SqliteActivityStore store(ctx.db());
  complete_sent_audio(store, record);
  screen_audio_body(*entry_rules(ctx.paths()), record);
}

rest::Response CreateAudioActivityView::post(rest::RequestContext& ctx) {
  Json body = ctx.take_data();
  if (body.is_array()) {
    // Before the per-record lookups, which cost one query each.
    rest::check_record_count(body);
    for (auto& record : body) complete_record(ctx, record);
    return rest::Response::json_text(201,
                                     CreateAudioActivityListSerializer::create(ctx.db(), body));
  }
  complete_record(ctx, body);
  AudioActivitySerializer serializer;
  auto& db = ctx.db();
  db::Transaction tx(db);
  auto values = serializer.validate(body, false, std::nullopt, db);
  auto id = serializer.insert(db, values);
  tx.commit();
  return rest::Response::json_text(201, *serializer.read_json(db, id));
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
  Json body = ctx.take_data();
  screen_audio_body(*entry_rules(ctx.paths()), body);
  return screened_create(ctx, serializer_, body);
}

rest::Response AudioActicityUpdateView::update(rest::RequestContext& ctx, std::int64_t id,
                                               bool partial) {
  Json body = ctx.take_data();
  if (partial) {
    complete_pairs(ctx.db(), kAudioActivityTable, id, body,
                   {{"start_app", "start_title"},
                    {"longest_app", "longest_title"},
                    {"another_app", "another_title"}});
  }
  screen_audio_body(*entry_rules(ctx.paths()), body);
  return screened_update(ctx, serializer_, id, partial, body);
}

}  // namespace vk::activities

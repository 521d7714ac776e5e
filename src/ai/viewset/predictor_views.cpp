#include "ai/viewset/predictor_views.h"

#include <charconv>

#include "ai/predictor_manager.h"
#include "ai/serializers/activity_predictor_serializer.h"
#include "ai/viewset/query_int.h"
#include "common/sqlite.h"
#include "rest/errors.h"

namespace vk::ai {

namespace {

std::shared_ptr<PredictorManager> manager(const rest::RequestContext& ctx) {
  return PredictorManager::instance(ctx.paths().predictors_dir());
}

ActivityPredictorRecord record_of_path(rest::RequestContext& ctx) {
  std::string pk = ctx.path_param("pk");
  std::int64_t id = 0;
  auto r = std::from_chars(pk.data(), pk.data() + pk.size(), id);
  if (pk.empty() || r.ec != std::errc() || r.ptr != pk.data() + pk.size()) throw rest::NotFound();
  auto record = find_predictor_record(ctx.db(), id);
  if (!record) throw rest::NotFound();
  return *record;
}

rest::Response list_answer(rest::RequestContext& ctx, std::optional<std::int64_t> p_id) {
  return rest::Response::json(
      200, ActivityPredictorSerializer::to_json(list_predictor_records(ctx.db(), p_id)));
}

}  // namespace

rest::Response ActivityPredictorsView::get(rest::RequestContext& ctx) {
  return list_answer(ctx, optional_int_query(ctx, "p_id"));
}

rest::Response CreateActivityPredictorView::post(rest::RequestContext& ctx) {
  auto p_id = optional_int_query(ctx, "p_id");
  if (!p_id) throw std::runtime_error("query parameter 'p_id' is missing");
  auto start = ctx.query("start");
  auto end = ctx.query("end");
  std::string source = ctx.query("data_source").value_or("Activity");
  auto record = manager(ctx)->create_predictor(ctx.db(), *p_id, start, end, source);
  Json j = ActivityPredictorSerializer::to_json(record);
  j["data_start"] = start ? Json(*start) : Json();
  j["data_end"] = end ? Json(*end) : Json();
  return rest::Response::json(201, j);
}

rest::Response DestroyActivityPredictorView::del(rest::RequestContext& ctx) {
  auto p_id = optional_int_query(ctx, "p_id");
  auto record = record_of_path(ctx);
  if (!manager(ctx)->delete_predictor(ctx.db(), p_id, record.name.value_or(""))) {
    rest::Response locked;
    locked.status = 423;
    return locked;
  }
  return list_answer(ctx, p_id);
}

rest::Response ActivatePredictorView::put(rest::RequestContext& ctx) {
  auto p_id = optional_int_query(ctx, "p_id");
  auto record = record_of_path(ctx);
  manager(ctx)->activate_predictor(record.p_id, record.name.value_or(""));
  auto& db = ctx.db();
  db::Transaction tx(db);
  db.prepare(
        "UPDATE \"activities_activitypredictor\" SET \"using\" = 0"
        " WHERE \"p_id\" = ?1 AND \"using\"")
      .bind(1, record.p_id)
      .run();
  db.prepare("UPDATE \"activities_activitypredictor\" SET \"using\" = 1 WHERE \"id\" = ?1")
      .bind(1, record.id)
      .run();
  tx.commit();
  if (!p_id) return rest::Response::json(200, Json::array());
  return list_answer(ctx, p_id);
}

}  // namespace vk::ai

#include "ai/viewset/predictor_views.h"

#include <charconv>

#include "ai/predictor_manager.h"
#include "ai/serializers/activity_predictor_serializer.h"
#include "rest/errors.h"
#include "rest/query_params.h"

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
  return list_answer(ctx, rest::integer_param(ctx, "p_id", rest::EmptyValue::kMalformed));
}

rest::Response CreateActivityPredictorView::post(rest::RequestContext& ctx) {
  const std::int64_t p_id = rest::required_integer_param(ctx, "p_id");
  const auto start = rest::datetime_param(ctx, "start", rest::EmptyValue::kMalformed);
  const auto end = rest::datetime_param(ctx, "end", rest::EmptyValue::kMalformed);
  std::string source = ctx.query("data_source").value_or("Activity");
  // Only the learning data and the stored record touch the database; the
  // training in between holds neither a snapshot nor the writer lock.
  TrainingHooks hooks;
  hooks.data_read = [&ctx] { ctx.release_snapshot(); };
  hooks.lock_for_write = [&ctx] { return ctx.lock_for_write(); };
  auto record = manager(ctx)->create_predictor(ctx.db(), p_id, start, end, source, hooks);
  // The range is answered as it was sent.
  Json j = ActivityPredictorSerializer::to_json(record);
  const auto start_text = ctx.query("start"), end_text = ctx.query("end");
  j["data_start"] = start_text ? Json(*start_text) : Json();
  j["data_end"] = end_text ? Json(*end_text) : Json();
  return rest::Response::json(201, j);
}

rest::Response DestroyActivityPredictorView::del(rest::RequestContext& ctx) {
  auto p_id = rest::integer_param(ctx, "p_id", rest::EmptyValue::kMalformed);
  auto record = record_of_path(ctx);
  if (!manager(ctx)->delete_predictor(ctx.db(), p_id, record.name.value_or(""))) {
    rest::Response locked;
    locked.status = 423;
    return locked;
  }
  return list_answer(ctx, p_id);
}

rest::Response ActivatePredictorView::put(rest::RequestContext& ctx) {
  auto p_id = rest::integer_param(ctx, "p_id", rest::EmptyValue::kMalformed);
  auto record = record_of_path(ctx);
  manager(ctx)->activate_predictor(record.p_id, record.name.value_or(""));
  use_predictor_record(ctx.db(), record);
  if (!p_id) return rest::Response::json(200, Json::array());
  return list_answer(ctx, p_id);
}

}  // namespace vk::ai

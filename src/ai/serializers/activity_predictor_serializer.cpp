#include "ai/serializers/activity_predictor_serializer.h"

namespace vk::ai {

namespace {
Json optional_time(const std::optional<Instant>& t) { return t ? Json(format_iso(*t)) : Json(); }
template <typename T>
Json optional_value(const std::optional<T>& v) {
  return v ? Json(*v) : Json();
}
}  // namespace

Json ActivityPredictorSerializer::to_json(const ActivityPredictorRecord& r) {
  Json j = Json::object();
  j["id"] = r.id;
  j["p_id"] = r.p_id;
  j["name"] = optional_value(r.name);
  j["created_dtime"] = format_iso(r.created_dtime);
  j["data_start"] = optional_time(r.data_start);
  j["data_end"] = optional_time(r.data_end);
  j["num_of_labels"] = r.num_of_labels;
  j["num_of_learning_data"] = r.num_of_learning_data;
  j["score"] = optional_value(r.score);
  j["using"] = r.using_;
  return j;
}

Json ActivityPredictorSerializer::to_json(const std::vector<ActivityPredictorRecord>& records) {
  Json list = Json::array();
  for (const auto& r : records) list.push_back(to_json(r));
  return list;
}

}  // namespace vk::ai

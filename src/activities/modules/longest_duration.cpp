#include "activities/modules/longest_duration.h"

#include <stdexcept>
#include <string>

namespace vk::activities {
namespace {

Instant sent_instant(const Json& record, const char* name) {
  auto it = record.find(name);
  if (it == record.end() || !it->is_string()) {
    throw std::runtime_error(std::string("audio activity without a ") + name + " text");
  }
  auto t = parse_sending(it->get_ref<const std::string&>());
  if (!t) {
    throw std::runtime_error("time data '" + it->get<std::string>() +
                             "' does not match format '%Y-%m-%d %H:%M:%S.%f%z'");
  }
  return *t;
}

}  // namespace

std::optional<AppTitle> getLongestDurationInfo(ActivityStore& store, Instant start, Instant end) {
  return store.longest_window_pair(TimeRange{start, end});
}

void complete_sent_audio(ActivityStore& store, Json& record) {
  if (!record.is_object()) throw std::runtime_error("an audio activity must be a JSON object");
  const Instant start = sent_instant(record, "start_time");
  const Instant end = sent_instant(record, "end_time");
  auto longest = getLongestDurationInfo(store, start, end);
  record["longest_app"] = longest ? Json(longest->app) : Json(nullptr);
  record["longest_title"] = longest ? Json(longest->title) : Json(nullptr);
  record["another_app"] = nullptr;
  record["another_title"] = nullptr;
}

}  // namespace vk::activities

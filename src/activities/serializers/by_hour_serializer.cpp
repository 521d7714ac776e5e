#include "activities/serializers/by_hour_serializer.h"

#include "rest/json_writer.h"

namespace vk::activities {

std::string ByHourSerializer::to_json(const HourBuckets& buckets) {
  rest::JsonWriter w;
  w.begin_array();
  for (int h = 0; h < 24; ++h) {
    char name[3] = {static_cast<char>('0' + h / 10), static_cast<char>('0' + h % 10), 0};
    w.begin_object().key("hour").value(name).key("duration").value(buckets[h]).end_object();
  }
  w.end_array();
  return w.take();
}

}  // namespace vk::activities

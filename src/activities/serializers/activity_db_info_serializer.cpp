#include "activities/serializers/activity_db_info_serializer.h"

#include "rest/json_writer.h"

namespace vk::activities {

std::string ActivityDbInfoSerializer::to_json(const ActivityDbInfo& info) {
  rest::JsonWriter w;
  w.begin_object();
  w.key("startTime").value(info.start_time ? format_display(*info.start_time) : std::string());
  w.key("endTime").value(info.end_time ? format_display(*info.end_time) : std::string());
  w.key("count").value(info.count);
  w.end_object();
  return w.take();
}

}  // namespace vk::activities

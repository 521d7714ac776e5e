#include "activities/serializers/activity_serializer.h"

#include "activities/records.h"

namespace vk::activities {
namespace {

// Writes `name` and the value, or null when it is absent.
template <typename T>
void member(rest::JsonWriter& w, const char* name, const std::optional<T>& v) {
  w.key(name);
  if (v) {
    w.value(*v);
  } else {
    w.null();
  }
}

// Members after start_time, shared by both shapes.
void write_rest(rest::JsonWriter& w, const ActivityRecord& r) {
  member(w, "duration", r.duration);
  member(w, "distance_x", r.distance_x);
  member(w, "distance_y", r.distance_y);
  member(w, "strokes", r.strokes);
  member(w, "scrolls", r.scrolls);
  member(w, "app", r.app);
  member(w, "title", r.title);
}

}  // namespace

ActivitySerializer::ActivitySerializer() : RecordSerializer(activity_kind()) {}

void ActivitySerializer::write_members(rest::JsonWriter& w, const ActivityRecord& r) {
  member(w, "start_time",
         r.start_time ? std::optional<std::string>(format_iso(*r.start_time)) : std::nullopt);
  write_rest(w, r);
}

void ActivitySerializer::write_record(rest::JsonWriter& w, const ActivityRecord& r) {
  w.begin_object();
  write_members(w, r);
  w.end_object();
}

void FormattedActivitySerializer::write(rest::JsonWriter& w, const ActivityRecord& r) {
  w.begin_object();
  w.key("start_time").value(r.start_time ? format_display(*r.start_time) : std::string());
  write_rest(w, r);
  w.end_object();
}

}  // namespace vk::activities

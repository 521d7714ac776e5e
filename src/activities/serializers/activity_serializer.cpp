#include "activities/serializers/activity_serializer.h"

#include "activities/records.h"

namespace vk::activities {
namespace {

template <typename T>
void opt(rest::JsonWriter& w, const std::optional<T>& v) {
  if (v) {
    w.value(*v);
  } else {
    w.null();
  }
}

// Members after start_time, shared by both shapes.
void write_rest(rest::JsonWriter& w, const ActivityRecord& r) {
  w.key("duration");
  opt(w, r.duration);
  w.key("distance_x");
  opt(w, r.distance_x);
  w.key("distance_y");
  opt(w, r.distance_y);
  w.key("strokes");
  opt(w, r.strokes);
  w.key("scrolls");
  opt(w, r.scrolls);
  w.key("app");
  opt(w, r.app);
  w.key("title");
  opt(w, r.title);
}

}  // namespace

ActivitySerializer::ActivitySerializer() : RecordSerializer(activity_kind()) {}

void ActivitySerializer::write_record(rest::JsonWriter& w, const ActivityRecord& r) {
  w.begin_object();
  w.key("start_time");
  if (r.start_time) {
    w.value(format_iso(*r.start_time));
  } else {
    w.null();
  }
  write_rest(w, r);
  w.end_object();
}

void FormattedActivitySerializer::write(rest::JsonWriter& w, const ActivityRecord& r) {
  w.begin_object();
  w.key("start_time").value(r.start_time ? format_display(*r.start_time) : std::string());
  write_rest(w, r);
  w.end_object();
}

}  // namespace vk::activities

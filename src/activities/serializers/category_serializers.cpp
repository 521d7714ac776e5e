#include "activities/serializers/category_serializers.h"

#include "activities/serializers/activity_serializer.h"
#include "activities/serializers/periodical_graph_serializer.h"

namespace vk::activities {
namespace {

void optional_int(rest::JsonWriter& w, const char* name, const std::optional<std::int64_t>& v) {
  w.key(name);
  if (v) {
    w.value(*v);
  } else {
    w.null();
  }
}

// The five head members of a group.
void write_head(rest::JsonWriter& w, const ColorInfo& head) {
  w.key("backgroundColor").value(head.backgroundColor);
  w.key("stringColor").value(head.stringColor);
  w.key("categoryName").value(head.categoryName);
  optional_int(w, "categoryId", head.categoryId);
  optional_int(w, "eventId", head.eventId);
}

}  // namespace

void ColorInfoSerializer::write(rest::JsonWriter& w, const ColorInfo& info) {
  w.begin_object();
  w.key("backgroundColor").value(info.backgroundColor);
  w.key("stringColor").value(info.stringColor);
  optional_int(w, "categoryId", info.categoryId);
  optional_int(w, "eventId", info.eventId);
  w.key("categoryName").value(info.categoryName);
  if (info.fontWeight) w.key("fontWeight").value(*info.fontWeight);
  if (info.possibility) w.key("possibility").value(*info.possibility);
  w.end_object();
}

void CategorizedRecordSerializer::write(rest::JsonWriter& w, const ActivityRecord& r,
                                        const ColorInfo& info) {
  w.begin_object();
  ActivitySerializer::write_members(w, r);
  w.key("color_info");
  ColorInfoSerializer::write(w, info);
  w.end_object();
}

void CASerializer::write(rest::JsonWriter& w, const CategoryGroup& group) {
  w.begin_object();
  write_head(w, *group.head);
  w.key("activities").begin_array();
  if (group.summary) {
    ActivitySerializer::write_record(w, *group.summary);
  } else {
    for (const ActivityRecord* r : group.activities) ActivitySerializer::write_record(w, *r);
  }
  w.end_array();
  w.end_object();
}

void MCASerializer::write(rest::JsonWriter& w, const CategoryGroup& group) {
  w.begin_object();
  write_head(w, *group.head);
  w.key("categories").begin_array();
  for (const CategoryGroup& g : group.categories) CASerializer::write(w, g);
  w.end_array();
  w.end_object();
}

void PeriodicalCategorySerializer::write(rest::JsonWriter& w, const ColorInfo* head,
                                         const std::vector<Slot>& slots) {
  w.begin_object();
  w.key("name");
  head ? w.value(head->categoryName) : w.null();
  w.key("backgroundColor");
  head ? w.value(head->backgroundColor) : w.null();
  w.key("data_array");
  PeriodicalGraphSerializer::write_all(w, slots);
  w.end_object();
}

}  // namespace vk::activities

// The activity record JSON shapes.
//
// ActivitySerializer: {"start_time" (ISO 8601 in the display zone),
//   "duration", "distance_x", "distance_y", "strokes", "scrolls", "app",
//   "title"}; stored rows are written by the record kind's serializer.
// FormattedActivitySerializer: the same members, start_time as
//   "%Y-%m-%d %H:%M:%S" in the display zone ("" when absent); absent members
//   are null.
#pragma once

#include "activities/storage/activity_record.h"
#include "rest/json_writer.h"
#include "rest/record_serializer.h"

namespace vk::activities {

class ActivitySerializer : public rest::RecordSerializer {
 public:
  ActivitySerializer();
  // An in-memory record in the record form (absent members null).
  static void write_record(rest::JsonWriter& w, const ActivityRecord& r);
  // The record's members only, for shapes that add members after them.
  static void write_members(rest::JsonWriter& w, const ActivityRecord& r);
};

class FormattedActivitySerializer {
 public:
  static void write(rest::JsonWriter& w, const ActivityRecord& r);
};

}  // namespace vk::activities

// The JSON shapes of categorised activity.
//
// ColorInfoSerializer: {"backgroundColor", "stringColor", "categoryId",
//   "eventId", "categoryName"[, "fontWeight", "possibility"]}.
// CategorizedRecordSerializer: the activity record form followed by
//   "color_info".
// CASerializer: one group, {"backgroundColor", "stringColor", "categoryName",
//   "categoryId", "eventId", "activities"} (records in the activity record
//   form, or the group's summary alone).
// MCASerializer: a first-level group, the same five keys and "categories"
//   (an array of CA).
// PeriodicalCategorySerializer: {"name", "backgroundColor", "data_array"}.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "activities/modules/color_info.h"
#include "activities/modules/period_index.h"
#include "activities/modules/sort_out.h"
#include "activities/storage/activity_record.h"
#include "rest/json_writer.h"

namespace vk::activities {

struct ColorInfoSerializer {
  static void write(rest::JsonWriter& w, const ColorInfo& info);
};

struct CategorizedRecordSerializer {
  static void write(rest::JsonWriter& w, const ActivityRecord& r, const ColorInfo& info);
};

struct CASerializer {
  static void write(rest::JsonWriter& w, const CategoryGroup& group);
};

struct MCASerializer {
  static void write(rest::JsonWriter& w, const CategoryGroup& group);
};

struct PeriodicalCategorySerializer {
  // `head` null writes the empty answer's nulls.
  static void write(rest::JsonWriter& w, const ColorInfo* head, const std::vector<Slot>& slots);
};

}  // namespace vk::activities

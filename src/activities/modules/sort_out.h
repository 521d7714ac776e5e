// Grouping categorised records by category.
//
// Groups are keyed by the category id of each record's answer (no category
// is a key like any other) and ordered by their first record; a group's head
// is the answer of its first record.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "activities/modules/color_info.h"
#include "activities/modules/perspective_model.h"
#include "activities/storage/activity_record.h"

namespace vk::activities {

struct CategoryGroup {
  const ColorInfo* head = nullptr;  // owned by the model that answered it
  std::vector<const ActivityRecord*> activities;
  std::vector<CategoryGroup> categories;  // second level
  // Set by summarising: replaces `activities` when written.
  std::optional<ActivityRecord> summary;
};

// The records grouped by `model`'s answers; with a non-zero `c_id` only the
// group of that category.
std::vector<CategoryGroup> sortOut(const std::vector<const ActivityRecord*>& records,
                                   CategorizeModel& model,
                                   std::optional<std::int64_t> c_id = std::nullopt);

// One record in place of a group's records: start time, app and title absent,
// duration and input counts summed (counts from records that carry them).
ActivityRecord createSummary(const std::vector<const ActivityRecord*>& records);

// Pointers to every record of `records`, in order.
std::vector<const ActivityRecord*> pointers_to(const std::vector<ActivityRecord>& records);

}  // namespace vk::activities

#include "activities/modules/sort_out.h"

#include <unordered_map>

#include "activities/modules/activity_merge.h"

namespace vk::activities {

std::vector<CategoryGroup> sortOut(const std::vector<const ActivityRecord*>& records,
                                   CategorizeModel& model, std::optional<std::int64_t> c_id) {
  std::vector<CategoryGroup> groups;
  std::unordered_map<std::int64_t, size_t> by_id;
  std::optional<size_t> unmatched;
  for (const ActivityRecord* r : records) {
    const ColorInfo& info = model.get_colors(*r);
    size_t at;
    if (info.categoryId) {
      auto [it, fresh] = by_id.try_emplace(*info.categoryId, groups.size());
      if (fresh) groups.push_back(CategoryGroup{&info, {}, {}, {}});
      at = it->second;
    } else {
      if (!unmatched) {
        unmatched = groups.size();
        groups.push_back(CategoryGroup{&info, {}, {}, {}});
      }
      at = *unmatched;
    }
    groups[at].activities.push_back(r);
  }
  if (c_id && *c_id != 0) {
    std::vector<CategoryGroup> kept;
    for (auto& g : groups) {
      if (g.head->categoryId == c_id) kept.push_back(std::move(g));
    }
    return kept;
  }
  return groups;
}

ActivityRecord createSummary(const std::vector<const ActivityRecord*>& records) {
  ActivityRecord s = zero_sum();
  for (const ActivityRecord* r : records) add_to_sum(s, *r);
  return s;
}

std::vector<const ActivityRecord*> pointers_to(const std::vector<ActivityRecord>& records) {
  std::vector<const ActivityRecord*> out;
  out.reserve(records.size());
  for (const auto& r : records) out.push_back(&r);
  return out;
}

}  // namespace vk::activities

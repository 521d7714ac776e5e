#include "activities/modules/sort_out.h"

#include <unordered_map>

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
  ActivityRecord s;
  s.duration = 0;
  s.distance_x = 0.0;
  s.distance_y = 0.0;
  s.strokes = 0;
  s.scrolls = 0;
  for (const ActivityRecord* r : records) {
    *s.duration += r->duration.value_or(0);
    if (r->distance_x) *s.distance_x += *r->distance_x;
    if (r->distance_y) *s.distance_y += *r->distance_y;
    if (r->strokes) *s.strokes += *r->strokes;
    if (r->scrolls) *s.scrolls += *r->scrolls;
  }
  return s;
}

std::vector<const ActivityRecord*> pointers_to(const std::vector<ActivityRecord>& records) {
  std::vector<const ActivityRecord*> out;
  out.reserve(records.size());
  for (const auto& r : records) out.push_back(&r);
  return out;
}

}  // namespace vk::activities

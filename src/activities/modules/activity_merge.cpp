#include "activities/modules/activity_merge.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vk::activities {
namespace {

struct Group {
  ActivityRecord merged;
  std::vector<size_t> titles;  // indexes of the title groups, merging by title
};

ActivityRecord empty_merged(const ActivityRecord& first) {
  ActivityRecord m = zero_sum();
  m.app = first.app;
  return m;
}

std::string_view text_of(const std::optional<std::string>& s) {
  return s ? std::string_view(*s) : std::string_view();
}

}  // namespace

ActivityRecord zero_sum() {
  ActivityRecord s;
  s.duration = 0;
  s.distance_x = 0.0;
  s.distance_y = 0.0;
  s.strokes = 0;
  s.scrolls = 0;
  return s;
}

void add_to_sum(ActivityRecord& sum, const ActivityRecord& r) {
  *sum.duration += r.duration.value_or(0);
  if (r.distance_x) *sum.distance_x += *r.distance_x;
  if (r.distance_y) *sum.distance_y += *r.distance_y;
  if (r.strokes) *sum.strokes += *r.strokes;
  if (r.scrolls) *sum.scrolls += *r.scrolls;
}

std::vector<ActivityRecord> merge_activity(const std::vector<ActivityRecord>& records, MergeBy by) {
  std::vector<Group> apps;
  std::unordered_map<std::string_view, size_t> app_index;
  std::vector<ActivityRecord> titled;  // merging by title: one per (app, title)
  std::unordered_map<std::string, size_t> title_index;
  std::string key;

  for (const ActivityRecord& r : records) {
    auto [it, fresh] = app_index.try_emplace(text_of(r.app), apps.size());
    if (fresh) apps.push_back(Group{empty_merged(r), {}});
    Group& g = apps[it->second];
    if (by == MergeBy::kApp) {
      add_to_sum(g.merged, r);
      continue;
    }
    key.assign(text_of(r.app));
    key.push_back('\0');
    key.append(text_of(r.title));
    auto [t, new_title] = title_index.try_emplace(key, titled.size());
    if (new_title) {
      g.titles.push_back(titled.size());
      titled.push_back(empty_merged(r));
      titled.back().title = r.title;
    }
    add_to_sum(titled[t->second], r);
  }

  std::vector<ActivityRecord> out;
  out.reserve(by == MergeBy::kApp ? apps.size() : titled.size());
  for (Group& g : apps) {
    if (by == MergeBy::kApp) {
      out.push_back(std::move(g.merged));
    } else {
      for (size_t i : g.titles) out.push_back(std::move(titled[i]));
    }
  }
  return out;
}

void sort_activity(std::vector<ActivityRecord>& records, SortBy by) {
  if (by == SortBy::kDuration) {
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
      return a.duration.value_or(0) > b.duration.value_or(0);
    });
    return;
  }
  // Only a sequence that carries start times throughout is put in time order.
  bool all_timed = std::all_of(records.begin(), records.end(),
                               [](const auto& r) { return r.start_time.has_value(); });
  if (!all_timed) return;
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return *a.start_time > *b.start_time; });
}

}  // namespace vk::activities

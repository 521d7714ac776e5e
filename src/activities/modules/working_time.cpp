#include "activities/modules/working_time.h"

#include <optional>

namespace vk::activities {
namespace {

using std::chrono::seconds;

Instant start_of(const ActivityRecord& r) { return r.start_time.value_or(Instant{}); }
Instant end_of(const ActivityRecord& r) { return start_of(r) + seconds(r.duration.value_or(0)); }

}  // namespace

std::vector<WorkingTime> createWorkingTime(const std::vector<ActivityRecord>& records) {
  constexpr auto kPause = std::chrono::minutes(3);
  std::vector<WorkingTime> bars;
  std::optional<WorkingTime> open;
  for (const ActivityRecord& r : records) {
    const Instant start = start_of(r);
    if (open && start - open->end_time > kPause) {
      bars.push_back(*open);
      open.reset();
    }
    if (!open) open = WorkingTime{"", "", start, start};
    open->end_time = end_of(r);
  }
  if (open) bars.push_back(*open);
  return bars;
}

std::vector<WorkingTime> createDetailedWorkingTime(const std::vector<ActivityRecord>& records,
                                                   CategorizeModel& model) {
  std::vector<WorkingTime> bars;
  bars.reserve(records.size());
  for (const ActivityRecord& r : records) {
    std::string title = r.app.value_or("");
    title.push_back(':');
    title += r.title.value_or("");
    bars.push_back(
        WorkingTime{std::move(title), model.get_colors(r).backgroundColor, start_of(r), end_of(r)});
  }
  return bars;
}

}  // namespace vk::activities

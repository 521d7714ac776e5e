#include "activities/modules/longest_duration.h"

namespace vk::activities {

std::optional<AppTitle> getLongestDurationInfo(db::Connection& db, Instant start, Instant end) {
  return longest_window_pair(db, TimeRange{start, end});
}

}  // namespace vk::activities

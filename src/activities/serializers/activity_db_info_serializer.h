// ActivityDbInfoSerializer: {"startTime", "endTime", "count"}; the times in
// the display form, "" when absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/datetime.h"

namespace vk::activities {

struct ActivityDbInfo {
  std::optional<Instant> start_time;
  std::optional<Instant> end_time;
  std::int64_t count = 0;
};

class ActivityDbInfoSerializer {
 public:
  static std::string to_json(const ActivityDbInfo& info);
};

}  // namespace vk::activities

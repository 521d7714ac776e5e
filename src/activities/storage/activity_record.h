// An activity record in memory: a stored window record, a piece of one, an
// audio stretch laid over the window activity, or a merged record. Any member
// may be absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/datetime.h"

namespace vk::activities {

struct ActivityRecord {
  std::optional<Instant> start_time;
  std::optional<std::int64_t> duration;
  std::optional<double> distance_x;
  std::optional<double> distance_y;
  std::optional<std::int64_t> strokes;
  std::optional<std::int64_t> scrolls;
  std::optional<std::string> app;
  std::optional<std::string> title;
};

}  // namespace vk::activities

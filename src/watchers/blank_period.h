// A stretch without input inside a window watcher run. Committed once the
// activity record has been cut at its start; it is then delivered later as a
// blank record.
#pragma once

#include <string>

#include "common/datetime.h"

namespace vk::watchers {

struct BlankPeriod {
  explicit BlankPeriod(Instant start) : start_time(start) {}

  Instant start_time;
  bool comitted = false;
};

}  // namespace vk::watchers

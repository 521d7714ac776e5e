// The wall clock: the one seam through which the watchers and the server
// read the time, passed in so that periods, pauses and durations can be
// tested with fixed times.
#pragma once

#include "common/datetime.h"

namespace vk {

// Thread rule: implementations are safe to call from any thread.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
};

// The system's real-time clock. The returned object lives for the whole process.
const Clock& system_clock();

}  // namespace vk

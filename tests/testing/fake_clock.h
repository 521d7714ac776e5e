// A clock a test sets by hand.
#pragma once

#include <atomic>

#include "common/clock.h"

namespace vk::testing {

// Thread rule: set() and now() may be called from any thread.
class FakeClock : public vk::Clock {
 public:
  explicit FakeClock(Instant t = {}) : t_(t) {}
  Instant now() const override { return t_.load(); }
  void set(Instant t) { t_.store(t); }
  void advance(Instant::duration d) { t_.store(t_.load() + d); }

 private:
  std::atomic<Instant> t_;
};

}  // namespace vk::testing

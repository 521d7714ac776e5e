// The resend schedule of the audio watcher: once started, check() answers true
// at every (threshold + 1)-th call until the counter is reset.
//
// Thread rule: one thread at a time.
#pragma once

namespace vk::watchers {

class RetryCounter {
 public:
  explicit RetryCounter(double interval) : threshold(interval) {}

  void start() {
    state = true;
    count += 1;
  }
  void reset() {
    state = false;
    count = 0;
  }
  bool check() {
    if (!state) return false;
    if (count > threshold) {
      count = 0;
      return true;
    }
    count += 1;
    return false;
  }

  double threshold;
  bool state = false;
  long count = 0;
};

}  // namespace vk::watchers

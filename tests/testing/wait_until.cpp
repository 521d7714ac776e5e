#include "testing/wait_until.h"

#include <thread>

namespace vk::testing {

::testing::AssertionResult wait_until(const std::string& what,
                                      const std::function<bool()>& condition,
                                      std::chrono::milliseconds deadline) {
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + deadline;
  for (;;) {
    // The time is read before the condition, so that a condition that holds
    // by the deadline is never reported as missed.
    const auto now = std::chrono::steady_clock::now();
    if (condition()) return ::testing::AssertionSuccess();
    if (now >= end) {
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
      return ::testing::AssertionFailure()
             << "gave up after " << waited << " ms waiting for " << what;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace vk::testing

// Waiting in a test for something another thread or process does: the
// condition is polled until it holds or a deadline passes, so that a test
// neither sleeps a guessed time nor spins without bound when the event never
// comes.
//
//   ASSERT_TRUE(wait_until("the restarted run is live", [&] { return live == 1; }));
//
// Thread rule: the condition runs on the calling thread; whatever it reads
// from other threads must be atomic or locked by the condition itself.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace vk::testing {

// Far beyond what an awaited event takes on a loaded machine: reaching it
// means the event is not coming.
inline constexpr std::chrono::milliseconds kWaitDeadline{20000};

// Success as soon as `condition` answers true (it is asked at once, then about
// every millisecond); a failure naming `what` and the time waited once
// `deadline` has passed without it.
::testing::AssertionResult wait_until(const std::string& what,
                                      const std::function<bool()>& condition,
                                      std::chrono::milliseconds deadline = kWaitDeadline);

}  // namespace vk::testing

// Waits for SIGINT or SIGTERM on the main thread.
//
// The constructor blocks both signals for the calling thread, so it must run
// before any other thread starts: threads inherit the mask and the signals
// stay pending until the main thread waits for them.
#pragma once

#include <chrono>
#include <optional>

namespace vk::shell {

class SignalWaiter {
 public:
  SignalWaiter();
  // Waits up to `timeout`; answers the signal number, or nothing on timeout.
  std::optional<int> wait_for(std::chrono::milliseconds timeout);
  // Waits until a signal arrives; answers its number.
  int wait();
};

}  // namespace vk::shell

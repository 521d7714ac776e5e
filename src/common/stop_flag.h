// A thread-safe event with set, clear and test, whose waits a set cuts short.
// Threads stop through one of these and are joined by their owner.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vk {

class StopFlag {
 public:
  void set() {
    {
      std::lock_guard lock(mu_);
      set_ = true;
    }
    cv_.notify_all();
  }
  void clear() {
    std::lock_guard lock(mu_);
    set_ = false;
  }
  bool is_set() const {
    std::lock_guard lock(mu_);
    return set_;
  }
  // Waits up to `d`; answers true when the flag is set.
  template <typename Rep, typename Period>
  bool wait_for(std::chrono::duration<Rep, Period> d) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, d, [&] { return set_; });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool set_ = false;  // guarded by mu_
};

}  // namespace vk

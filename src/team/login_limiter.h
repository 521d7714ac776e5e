// Limits log-in attempts: after too many failed attempts for one user name,
// or from one address, within a window of time, further attempts for that
// name or from that address are refused without checking the password until
// the oldest failure leaves the window. A successful log-in clears the
// failures of its name.
//
// Kept in memory: a restart forgets the failures.
// Thread rule: safe to share; one lock guards everything.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace vk::team {

struct LoginLimits {
  int per_user = 5;
  int per_address = 20;
  std::chrono::seconds window = std::chrono::minutes(15);
};

class LoginLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit LoginLimiter(LoginLimits limits = {}) : limits_(limits) {}

  // Whether an attempt for `user` from `address` may be checked now.
  bool allowed(const std::string& user, const std::string& address, Clock::time_point now);
  void failed(const std::string& user, const std::string& address, Clock::time_point now);
  void succeeded(const std::string& user);

 private:
  using Times = std::deque<Clock::time_point>;
  void forget_old(Times& t, Clock::time_point now) const;

  const LoginLimits limits_;
  std::mutex mu_;
  std::map<std::string, Times> by_user_;     // guarded by mu_
  std::map<std::string, Times> by_address_;  // guarded by mu_
};

}  // namespace vk::team

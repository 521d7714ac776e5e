// Limits log-in attempts so that guessing is slow and no stranger can lock a
// user out:
//   - one client guessing one name: after `per_pair` failures of that name
//     from that address within the window, that pair is refused until the
//     oldest failure leaves the window;
//   - one client guessing many names: after `per_address` failures from one
//     address, every name from it is refused likewise;
//   - many clients guessing one name: after `name_free` failures of a name
//     from anywhere, each further attempt for it must wait a delay after the
//     name's last failure, doubling with each failure up to `name_delay_max`.
//     The right password is then taken as soon as the delay has passed: the
//     name alone is never locked.
// A success clears the failures of its name and of its pair.
//
// Kept in memory: a restart forgets the failures.
// Thread rule: safe to share; one lock guards everything.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vk::team {

struct LoginLimits {
  int per_pair = 5;
  int per_address = 20;
  int name_free = 5;
  std::chrono::seconds name_delay_max{30};
  std::chrono::seconds window = std::chrono::minutes(15);
};

class LoginLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit LoginLimiter(LoginLimits limits = {}) : limits_(limits) {}

  // Nothing when an attempt for `user` from `address` may be checked now;
  // otherwise how long to wait before the next (at least a second).
  std::optional<std::chrono::seconds> refused(const std::string& user, const std::string& address,
                                              Clock::time_point now);
  void failed(const std::string& user, const std::string& address, Clock::time_point now);
  void succeeded(const std::string& user, const std::string& address);

 private:
  using Times = std::deque<Clock::time_point>;
  void forget_old(Times& t, Clock::time_point now) const;
  // The wait until the oldest of `t` ages out, when `t` holds `limit` or more.
  std::optional<std::chrono::seconds> full(Times& t, int limit, Clock::time_point now) const;

  const LoginLimits limits_;
  std::mutex mu_;
  std::map<std::string, Times> by_pair_;     // guarded by mu_; name '\0' address
  std::map<std::string, Times> by_address_;  // guarded by mu_
  std::map<std::string, Times> by_name_;     // guarded by mu_
};

}  // namespace vk::team

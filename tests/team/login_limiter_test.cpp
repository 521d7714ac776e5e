#include "team/login_limiter.h"

#include <gtest/gtest.h>

namespace vk::team {
namespace {

using namespace std::chrono_literals;
using Clock = LoginLimiter::Clock;

TEST(LoginLimiter, FailuresOfANameLockItUntilTheyAge) {
  LoginLimiter limiter({.per_user = 3, .per_address = 100, .window = 10min});
  const auto t0 = Clock::time_point{} + 1h;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(limiter.allowed("alice", "10.0.0.1", t0));
    limiter.failed("alice", "10.0.0." + std::to_string(i), t0);
  }
  EXPECT_FALSE(limiter.allowed("alice", "10.0.0.9", t0 + 1min));
  EXPECT_TRUE(limiter.allowed("bob", "10.0.0.1", t0 + 1min));
  EXPECT_TRUE(limiter.allowed("alice", "10.0.0.9", t0 + 10min));
}

TEST(LoginLimiter, FailuresFromAnAddressLockItForEveryName) {
  LoginLimiter limiter({.per_user = 100, .per_address = 2, .window = 10min});
  const auto t0 = Clock::time_point{} + 1h;
  limiter.failed("a", "10.0.0.1", t0);
  limiter.failed("b", "10.0.0.1", t0);
  EXPECT_FALSE(limiter.allowed("c", "10.0.0.1", t0));
  EXPECT_TRUE(limiter.allowed("c", "10.0.0.2", t0));
}

TEST(LoginLimiter, ASuccessClearsTheFailuresOfItsName) {
  LoginLimiter limiter({.per_user = 2, .per_address = 100, .window = 10min});
  const auto t0 = Clock::time_point{} + 1h;
  limiter.failed("alice", "x", t0);
  limiter.succeeded("alice");
  limiter.failed("alice", "x", t0);
  EXPECT_TRUE(limiter.allowed("alice", "x", t0));
}

}  // namespace
}  // namespace vk::team

// Guessing is slow for every guesser, and no stranger locks a user out.
#include "team/login_limiter.h"

#include <gtest/gtest.h>

namespace vk::team {
namespace {

using namespace std::chrono_literals;
using Clock = LoginLimiter::Clock;

const auto t0 = Clock::time_point{} + 1h;

TEST(LoginLimiter, OneClientGuessingOneNameIsStoppedUntilItsFailuresAge) {
  LoginLimiter limiter({.per_pair = 3, .per_address = 100, .name_free = 100, .window = 10min});
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(limiter.refused("alice", "10.0.0.1", t0));
    limiter.failed("alice", "10.0.0.1", t0);
  }
  EXPECT_EQ(limiter.refused("alice", "10.0.0.1", t0 + 1min), std::chrono::seconds(9 * 60));
  EXPECT_FALSE(limiter.refused("alice", "10.0.0.2", t0 + 1min));  // another client
  EXPECT_FALSE(limiter.refused("bob", "10.0.0.1", t0 + 1min));    // another name
  EXPECT_FALSE(limiter.refused("alice", "10.0.0.1", t0 + 10min));
}

TEST(LoginLimiter, OneClientGuessingManyNamesIsStoppedForEveryName) {
  LoginLimiter limiter({.per_pair = 100, .per_address = 2, .name_free = 100, .window = 10min});
  limiter.failed("a", "10.0.0.1", t0);
  limiter.failed("b", "10.0.0.1", t0);
  EXPECT_TRUE(limiter.refused("c", "10.0.0.1", t0));
  EXPECT_FALSE(limiter.refused("c", "10.0.0.2", t0));
}

TEST(LoginLimiter, ManyClientsGuessingOneNameOnlyDelayItWithoutLockingItOut) {
  LoginLimiter limiter(
      {.per_pair = 100, .per_address = 100, .name_free = 2, .name_delay_max = 8s, .window = 10min});
  struct Case {
    int failures;
    std::chrono::seconds delay;  // after the last failure
  };
  auto at = t0;
  int failures = 0;
  for (const Case c : {Case{2, 1s}, Case{3, 2s}, Case{4, 4s}, Case{5, 8s}, Case{9, 8s}}) {
    SCOPED_TRACE(c.failures);
    for (; failures < c.failures; ++failures) {
      limiter.failed("alice", "198.51.100." + std::to_string(failures), at);
    }
    EXPECT_EQ(limiter.refused("alice", "203.0.113.7", at), c.delay);
    EXPECT_TRUE(limiter.refused("alice", "203.0.113.7", at + c.delay - 1ms));
    // The moment the delay has passed, the user's own attempt is checked.
    EXPECT_FALSE(limiter.refused("alice", "203.0.113.7", at + c.delay));
    EXPECT_FALSE(limiter.refused("bob", "203.0.113.7", at));
    at += c.delay;
  }
}

TEST(LoginLimiter, ASuccessClearsTheFailuresOfItsNameAndPair) {
  LoginLimiter limiter({.per_pair = 2, .per_address = 100, .name_free = 1, .window = 10min});
  limiter.failed("alice", "x", t0);
  limiter.succeeded("alice", "x");
  limiter.failed("alice", "x", t0);
  EXPECT_FALSE(limiter.refused("alice", "x", t0 + 1s));
}

}  // namespace
}  // namespace vk::team

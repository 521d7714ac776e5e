// Posts that race for the same unique value: the check and the write of each
// request happen with no other write between them, so exactly one is stored
// and the other is refused as a duplicate (400), never by the database (500).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

class ConcurrentPostsTest : public ApiTest {
 protected:
  // The answer's status of one JSON post; callable from any thread.
  int post_status(const std::string& target, const Json& body) const {
    return exchange(port(), build_request("POST", target, host(),
                                          {{"Content-Type", "application/json"}}, body.dump()))
        .status;
  }
  // Both posts at once; their two statuses, lower first.
  std::pair<int, int> post_twice_at_once(const std::string& target, const Json& body) const {
    int status[2] = {0, 0};
    std::thread other([&] { status[1] = post_status(target, body); });
    status[0] = post_status(target, body);
    other.join();
    return std::minmax(status[0], status[1]);
  }
};

TEST_F(ConcurrentPostsTest, TwoPostsOfOneStartTimeStoreOneAndRefuseTheOther) {
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    char start[32];
    std::snprintf(start, sizeof start, "2024-05-01 09:%02d:00", round);
    const Json body = activity_body(start);
    EXPECT_EQ(post_twice_at_once("/api/Activity/", body), std::make_pair(201, 400));
  }
  EXPECT_EQ(count_rows("activities_activity"), kRounds);
}

TEST_F(ConcurrentPostsTest, TwoBulkPostsOfOneStartTimeStoreOneList) {
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    char start[32];
    std::snprintf(start, sizeof start, "2024-06-01 10:%02d:00", round);
    const Json list = Json::array({activity_body(start), activity_body(std::string(start) + ".5")});
    EXPECT_EQ(post_twice_at_once("/api/Activity/bulk/", list), std::make_pair(201, 400));
  }
  EXPECT_EQ(count_rows("activities_activity"), 2 * kRounds);
}

}  // namespace
}  // namespace vk::testing

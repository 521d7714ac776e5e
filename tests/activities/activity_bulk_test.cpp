// POST /api/Activity/bulk/: one object like a plain create, or an array
// stored all or nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

using ::testing::ElementsAre;

class ActivityBulkTest : public ApiTest {
 protected:
  Reply bulk(const Json& body) { return post_json("/api/Activity/bulk/", body); }
  std::int64_t stored() const { return count_rows("activities_activity"); }
  // The member names of each element's error object.
  static std::vector<std::vector<std::string>> error_members(const Json& errors) {
    std::vector<std::vector<std::string>> out;
    for (const auto& e : errors) {
      std::vector<std::string> names;
      for (const auto& [k, v] : e.items()) {
        EXPECT_TRUE(v.is_array() && !v.empty() && v[0].is_string()) << e.dump();
        names.push_back(k);
      }
      out.push_back(names);
    }
    return out;
  }
  using Names = std::vector<std::string>;
};

TEST_F(ActivityBulkTest, SingleObjectIsCreatedLikeAPlainPost) {
  Reply r = bulk(activity_body("2024-05-01 09:00:00"));
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.body, get("/api/Activity/1/").body);

  Reply refused = bulk(activity_body("2024-05-01 09:00:00"));
  EXPECT_EQ(refused.status, 400);
  EXPECT_TRUE(refused.json().contains("start_time")) << refused.body;
  EXPECT_EQ(stored(), 1);
}

TEST_F(ActivityBulkTest, ArrayIsStoredAndAnsweredInTheOrderSent) {
  Json body = Json::array({activity_body("2024-05-01 11:00:00", "third"),
                           activity_body("2024-05-01 09:00:00.5", "first"),
                           activity_body("2024-05-01T01:00:00Z", "second")});
  Reply r = bulk(body);
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.body, get("/api/Activity/").body);
  Json answered = r.json();
  ASSERT_EQ(answered.size(), 3u);
  EXPECT_EQ(answered[0]["title"], "third");
  EXPECT_EQ(answered[1]["start_time"], "2024-05-01T09:00:00.500000+09:00");
  EXPECT_EQ(answered[2]["start_time"], "2024-05-01T10:00:00+09:00");
}

TEST_F(ActivityBulkTest, DuplicateOfAStoredRecordRefusesTheWholeArray) {
  insert_activity({.start = "2024-05-01 10:00:00"});
  Reply r =
      bulk(Json::array({activity_body("2024-05-01 09:00:00"), activity_body("2024-05-01T01:00:00Z"),
                        activity_body("2024-05-01 11:00:00")}));
  EXPECT_EQ(r.status, 400);
  EXPECT_THAT(error_members(r.json()), ElementsAre(Names{}, Names{"start_time"}, Names{}));
  EXPECT_EQ(stored(), 1);
}

TEST_F(ActivityBulkTest, EveryInvalidElementIsReportedInItsPlace) {
  Json no_app = activity_body("2024-05-01 12:00:00");
  no_app.erase("app");
  Reply r = bulk(Json::array({activity_body("2024-05-01 09:00:00", "   "),
                              activity_body("2024-05-01 10:00:00"), no_app, Json(7), Json::array(),
                              activity_body("2024-05-01 13:00:00")}));
  EXPECT_EQ(r.status, 400);
  EXPECT_THAT(error_members(r.json()),
              ElementsAre(Names{"title"}, Names{}, Names{"app"}, Names{"non_field_errors"},
                          Names{"non_field_errors"}, Names{}));
  EXPECT_EQ(stored(), 0);
}

TEST_F(ActivityBulkTest, SameNewStartTwiceInTheArrayFailsAndStoresNothing) {
  Reply r =
      bulk(Json::array({activity_body("2024-05-01 08:00:00"), activity_body("2024-05-01 09:00:00"),
                        activity_body("2024-05-01T00:00:00Z")}));
  EXPECT_EQ(r.status, 500);
  EXPECT_FALSE(r.is_json()) << r.body;
  EXPECT_EQ(stored(), 0);
  EXPECT_EQ(bulk(Json::array({activity_body("2024-05-01 08:00:00")})).status, 201);
}

TEST_F(ActivityBulkTest, LargeArrayFailingInItsLastElementStoresNothing) {
  // More elements than one insert statement carries, so the failure comes
  // after earlier statements of the same transaction have succeeded.
  Json body = Json::array();
  for (int i = 0; i < 5000; ++i) {
    body.push_back(activity_body("2024-05-01T00:00:00." + std::to_string(100000 + i) + "Z"));
  }
  body.push_back(activity_body("2024-05-01T00:00:00.100000Z"));
  Reply r = bulk(body);
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(stored(), 0);

  body.erase(body.size() - 1);
  Reply ok = bulk(body);
  ASSERT_EQ(ok.status, 201);
  EXPECT_EQ(ok.json().size(), 5000u);
  EXPECT_EQ(stored(), 5000);
  EXPECT_EQ(ok.json()[4999]["start_time"], "2024-05-01T09:00:00.104999+09:00");
}

TEST_F(ActivityBulkTest, EmptyArrayStoresNothingAndAnswersAnEmptyArray) {
  Reply r = bulk(Json::array());
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.body, "[]");
  EXPECT_EQ(stored(), 0);
}

TEST_F(ActivityBulkTest, OnlyPostIsOffered) {
  for (const std::string method : {"GET", "PUT", "PATCH", "DELETE"}) {
    Reply r = send(
        method, "/api/Activity/bulk/",
        method == "GET" || method == "DELETE" ? std::nullopt : std::optional<std::string>("[]"));
    EXPECT_EQ(r.status, 405) << method;
    EXPECT_TRUE(r.json().contains("detail")) << r.body;
  }
}

}  // namespace
}  // namespace vk::testing

// Bodies sent to hurt the server: it answers each with a refusal, stores
// nothing, and keeps serving.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

using ::testing::HasSubstr;

class HostileBodyTest : public ApiTest {
 protected:
  // {"a":[[[ ... depth ... ]]],"b":0}
  static std::string nested(std::size_t depth) {
    return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"b\":0}";
  }
  void expect_still_serving() {
    Reply r = post_json("/api/Activity/", activity_body("2024-05-01 09:00:00"));
    EXPECT_EQ(r.status, 201) << r.body;
  }
};

TEST_F(HostileBodyTest, DeeplyNestedBodyIsRefusedOnEveryBodyReadingEndpoint) {
  const std::string body = nested(50'000);  // about 100 KB
  for (const auto& [method, target] : std::vector<std::pair<std::string, std::string>>{
           {"POST", "/api/Activity/"},
           {"POST", "/api/Activity/bulk/"},
           {"POST", "/api/AudioActivity/CreateActivity/"},
           {"POST", "/api/AudioActivity/CreateActivity/bulk/"},
           {"PATCH", "/api/Activity/DaemonSettings/1/?file=audio"},
           {"POST", "/api/user_def/perspective_editor/"},
           {"POST", "/api/user_def/bulk_c_activity/"},
       }) {
    SCOPED_TRACE(method + " " + target);
    Reply r = send(method, target, body);
    ASSERT_EQ(r.status, 400) << r.body.substr(0, 300);
    EXPECT_THAT(r.json().value("detail", ""), HasSubstr("nested deeper than 64 levels"));
  }
  EXPECT_EQ(count_rows("activities_activity"), 0);
  expect_still_serving();
}

TEST_F(HostileBodyTest, AnObjectOfCountlessMembersIsRefusedAtOnce) {
  // 150,000 members in 1.8 MB: built member by member, such an object takes
  // a minute and holds the writer lock the while.
  std::string body = "{";
  for (int i = 0; i < 150'000; ++i) body += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  body += "}";
  for (const char* target : {"/api/Activity/", "/api/Activity/bulk/"}) {
    Reply r = send("POST", target, body);
    EXPECT_EQ(r.status, 400) << target;
    EXPECT_THAT(r.json().value("detail", ""), HasSubstr("more than 1000 members"));
  }
  expect_still_serving();
}

TEST_F(HostileBodyTest, NestingWithinTheLimitReachesTheEndpoint) {
  // The record's own rules answer: the body parsed.
  Reply r = send("POST", "/api/Activity/", nested(63));
  ASSERT_EQ(r.status, 400) << r.body.substr(0, 300);
  EXPECT_TRUE(r.json().contains("start_time")) << r.body.substr(0, 300);
}

TEST_F(HostileBodyTest, UnterminatedHugeTextIsRefusedWithAShortAnswer) {
  Reply r = send("POST", "/api/Activity/", "{\"app\":\"" + std::string(2'000'000, 'x'));
  EXPECT_EQ(r.status, 400);
  EXPECT_LT(r.body.size(), 1000u);
  expect_still_serving();
}

TEST_F(HostileBodyTest, TimesOutsideTheStoredYearsAndNulCharactersAreRefused) {
  struct Case {
    const char* what;
    Json body;
    const char* member;
  } cases[] = {
      {"after the year 9999 in UTC", activity_body("9999-12-31T23:59:58-14:00"), "start_time"},
      {"before the year 1 in UTC", activity_body("0001-01-01T00:30:00+01:00"), "start_time"},
      {"a NUL in a text", activity_body("2024-05-01 09:00:00", std::string("a\0b", 3)), "title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reply r = post_json("/api/Activity/", c.body);
    ASSERT_EQ(r.status, 400) << r.body;
    EXPECT_TRUE(r.json().contains(c.member)) << r.body;
  }
  EXPECT_EQ(count_rows("activities_activity"), 0);
  EXPECT_EQ(post_json("/api/Activity/", activity_body("9999-12-31T23:59:59+00:00")).status, 201);
}

TEST_F(HostileBodyTest, BodyDeclaredBeyondTheLimitIsRefusedBeforeItIsRead) {
  struct Case {
    const char* target;
    std::size_t declared;
    int status;
  } cases[] = {
      {"/api/Activity/", (16u << 20) + 1, 413},
      {"/api/Activity/bulk/", std::size_t{1} << 40, 413},
      {"/api/Activity/DaemonSettings/1/?file=audio", 50u << 20, 413},
      {"/system/dbupload/", (512u << 20) + 1, 413},
      {"/api/Activity/file_upload/", std::size_t{1} << 30, 413},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Only the headers are sent: the answer must not wait for the body.
    Reply r =
        raw("POST " + std::string(c.target) + " HTTP/1.1\r\nHost: " + host() +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(c.declared) +
            "\r\n\r\n");
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_THAT(r.json().value("detail", ""), HasSubstr("MiB"));
  }
  expect_still_serving();
}

TEST_F(HostileBodyTest, ChunkedBodyBeyondTheLimitIsRefused) {
  const std::string chunk(1u << 20, ' ');
  std::string body;
  char size_line[32];
  std::snprintf(size_line, sizeof size_line, "%zx\r\n", chunk.size());
  for (int i = 0; i < 17; ++i) body += size_line + chunk + "\r\n";
  body += "0\r\n\r\n";
  Reply r = raw("POST /api/Activity/ HTTP/1.1\r\nHost: " + host() +
                "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + body);
  EXPECT_EQ(r.status, 413) << r.body.substr(0, 300);
  expect_still_serving();
}

TEST_F(HostileBodyTest, BulkPostsAreBoundedInRecordsAndInTheirErrorAnswer) {
  // A million empty records in 3 MB: refused while parsing.
  std::string million = "[{}";
  for (int i = 1; i < 1'000'000; ++i) million += ",{}";
  million += "]";
  Reply parsed = send("POST", "/api/Activity/bulk/", million);
  EXPECT_EQ(parsed.status, 400);
  EXPECT_LT(parsed.body.size(), 1000u);

  // One record more than allowed: refused as a whole, before any check.
  Json over = Json::array();
  for (int i = 0; i <= 50'000; ++i) over.push_back(Json::object());
  for (const char* target : {"/api/Activity/bulk/", "/api/AudioActivity/CreateActivity/bulk/"}) {
    SCOPED_TRACE(target);
    Reply r = post_json(target, over);
    ASSERT_EQ(r.status, 400);
    EXPECT_THAT(r.json()["non_field_errors"][0].get<std::string>(), HasSubstr("50000"));
  }

  // At the limit every record gets its errors, within a few MiB.
  over.erase(over.size() - 1);
  Reply all = post_json("/api/Activity/bulk/", over);
  ASSERT_EQ(all.status, 400);
  EXPECT_EQ(all.json().size(), 50'000u);
  EXPECT_LT(all.body.size(), 32u << 20);
  EXPECT_EQ(count_rows("activities_activity"), 0);
  expect_still_serving();
}

}  // namespace
}  // namespace vk::testing

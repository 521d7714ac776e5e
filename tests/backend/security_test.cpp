// Who may talk to the loopback service: only requests naming this machine,
// never cross-site API requests from a browser, and only well-formed bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

class SecurityTest : public ApiTest {
 protected:
  std::string record() const { return dump_compact(activity_body("2024-05-01 09:00:00")); }
  std::int64_t stored() const { return count_rows("activities_activity"); }
};

TEST_F(SecurityTest, RequestNamingAnotherHostIsRefusedAndChangesNothing) {
  const std::string p = std::to_string(port());
  for (const std::string& host : std::vector<std::string>{
           "evil.example", "evil.example:" + p, "127.0.0.1.evil.example:" + p,
           "localhost.evil:" + p, "evil.localhost:" + p, "127.0.0.2:" + p, "[::2]:" + p, "[::1]x",
           "localhost:" + p + "@evil", "0.0.0.0:" + p, "127.0.0.1:" + std::to_string(port() + 1),
           "localhost:1", "[::1]:80", ""}) {
    SCOPED_TRACE("Host: " + host);
    EXPECT_EQ(send("POST", "/api/Activity/", record(), "application/json", {{"Host", host}}).status,
              400);
    EXPECT_EQ(get("/api/", {{"Host", host}}).status, 400);
    EXPECT_EQ(get("/dashboard", {{"Host", host}}).status, 400);
  }
  EXPECT_EQ(stored(), 0);
}

TEST_F(SecurityTest, RequestWithoutHostOrWithTwoIsRefused) {
  Reply r = raw("GET /api/ HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(r.status, 400);
  // Which of two would be meant cannot be told; the first might be ours.
  r = raw("GET /api/ HTTP/1.1\r\nHost: " + host() + "\r\nHost: evil.example\r\n\r\n");
  EXPECT_EQ(r.status, 400);
  r = raw("GET /api/ HTTP/1.1\r\nHost: evil.example\r\nHost: " + host() + "\r\n\r\n");
  EXPECT_EQ(r.status, 400);
}

TEST_F(SecurityTest, RequestNamingThisMachineIsServed) {
  const std::string p = std::to_string(port());
  for (const std::string& host :
       std::vector<std::string>{"127.0.0.1", "127.0.0.1:" + p, "localhost", "localhost:" + p,
                                "LocalHost:" + p, "[::1]", "[::1]:" + p}) {
    SCOPED_TRACE("Host: " + host);
    EXPECT_EQ(get("/api/", {{"Host", host}}).status, 200);
  }
}

TEST_F(SecurityTest, CrossSiteApiRequestIsRefusedAndChangesNothing) {
  const std::string p = std::to_string(port());
  const std::vector<HeaderList> refused = {
      {{"Sec-Fetch-Site", "cross-site"}},
      {{"Sec-Fetch-Site", "same-site"}},
      {{"Sec-Fetch-Site", "Cross-Site"}},
      {{"Origin", "http://evil.example"}},
      {{"Origin", "http://127.0.0.1.evil.example:" + p}},
      {{"Origin", "http://localhost.evil.example"}},
      {{"Origin", "null"}},
      {{"Origin", "http://127.0.0.1:" + p}, {"Sec-Fetch-Site", "cross-site"}},
      // Another local program's page: loopback, but not this server's port.
      {{"Origin", "http://localhost:1"}},
      {{"Origin", "http://127.0.0.1:" + std::to_string(port() + 1)}},
      {{"Origin", "http://127.0.0.1"}},
      {{"Origin", "https://127.0.0.1:" + p}},
      {{"Origin", "http://127.0.0.1:" + p + "/path"}},
      {{"Origin", "http://user@127.0.0.1:" + p}},
  };
  for (const auto& headers : refused) {
    SCOPED_TRACE(headers.front().first + ": " + headers.front().second);
    Reply post = send("POST", "/api/Activity/", record(), "application/json", headers);
    EXPECT_EQ(post.status, 403);
    EXPECT_TRUE(post.json().contains("detail")) << post.body;
    EXPECT_EQ(send("POST", "/api/Activity/bulk/", "[" + record() + "]", "application/json", headers)
                  .status,
              403);
    EXPECT_EQ(send("DELETE", "/api/SystemSettings/1/", std::nullopt, "", headers).status, 403);
    EXPECT_EQ(get("/api/Activity/", headers).status, 403);
    EXPECT_EQ(get("/system/", headers).status, 403);
    // The API prefix written with an escape is still the API.
    EXPECT_EQ(get("/%61pi/Activity/", headers).status, 403);
  }
  EXPECT_EQ(stored(), 0);
  EXPECT_EQ(count_rows("activities_systemsettings"), 1);
}

TEST_F(SecurityTest, SameOriginApiRequestIsServed) {
  const std::string p = std::to_string(port());
  const std::vector<HeaderList> accepted = {
      {},
      {{"Origin", "http://127.0.0.1:" + p}},
      {{"Origin", "http://localhost:" + p}},
      {{"Origin", "http://[::1]:" + p}},
      {{"Sec-Fetch-Site", "same-origin"}},
      {{"Sec-Fetch-Site", "none"}},
  };
  int minute = 0;
  for (const auto& headers : accepted) {
    SCOPED_TRACE(headers.empty() ? "no headers" : headers.front().second);
    std::string start = "2024-05-01 09:0" + std::to_string(minute++) + ":00";
    EXPECT_EQ(send("POST", "/api/Activity/", dump_compact(activity_body(start)), "application/json",
                   headers)
                  .status,
              201);
  }
  EXPECT_EQ(stored(), static_cast<std::int64_t>(accepted.size()));
}

// A browser that sends neither Origin nor Sec-Fetch-Site (Safari before 16.4,
// Firefox before 90) still sends the page it came from: an <img> on another
// site must not reset the database or copy tables over it.
TEST_F(SecurityTest, ChangesAskedByAPageOfAnotherSiteInAnOldBrowserAreRefused) {
  const std::string p = std::to_string(port());
  ASSERT_EQ(post_json("/api/Activity/", activity_body("2024-05-01 09:00:00")).status, 201);
  struct Case {
    const char* what;
    std::string method, target;
    HeaderList headers;
    int status;  // the answer's status; 403: refused
  };
  const std::string foreign = "http://evil.example/page.html";
  const std::string own = "http://127.0.0.1:" + p + "/settings";
  const Case cases[] = {
      {"reset, from another site", "GET", "/system/init_db/", {{"Referer", foreign}}, 403},
      {"reset, from a look-alike",
       "GET",
       "/system/init_db/",
       {{"Referer", "http://127.0.0.1:" + p + "@evil.example/"}},
       403},
      {"reset, another local port",
       "GET",
       "/system/init_db/",
       {{"Referer", "http://127.0.0.1:" + std::to_string(port() + 1) + "/"}},
       403},
      {"history cleared", "GET", "/system/history_clear/", {{"Referer", foreign}}, 403},
      {"tables copied", "GET", "/system/tbmigrate/?mode=replace", {{"Referer", foreign}}, 403},
      {"a record posted", "POST", "/api/Activity/", {{"Referer", foreign}}, 403},
      {"a record deleted", "DELETE", "/api/Activity/1/", {{"Referer", foreign}}, 403},
      // Reads may come from anywhere; the fetch's own word of same-origin wins.
      {"a read", "GET", "/api/Activity/", {{"Referer", foreign}}, 200},
      {"same-origin said",
       "GET",
       "/api/SystemSettings/",
       {{"Referer", foreign}, {"Sec-Fetch-Site", "same-origin"}},
       200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reply r = send(c.method, c.target, std::nullopt, "", c.headers);
    EXPECT_EQ(r.status, c.status) << r.body.substr(0, 200);
  }
  EXPECT_EQ(stored(), 1);
  // The dashboard's own page and a script without any of these headers
  // still reset the database.
  EXPECT_EQ(get("/system/init_db/", {{"Referer", own}}).status, 202);
  ASSERT_EQ(post_json("/api/Activity/", activity_body("2024-05-01 09:00:00")).status, 201);
  EXPECT_EQ(get("/system/init_db/").status, 202);
}

TEST_F(SecurityTest, PagesMayBeOpenedFromAnotherSite) {
  EXPECT_EQ(get("/dashboard", {{"Sec-Fetch-Site", "cross-site"}}).status, 200);
}

TEST_F(SecurityTest, InvalidUtf8InAJsonBodyIsRefusedAndStoresNothing) {
  const std::vector<std::string> bodies = {
      R"({"start_time":"2024-05-01 09:00:00","duration":60,"distance_x":0,"distance_y":0,)"
      R"("strokes":0,"scrolls":0,"app":"ed)"
      "\xff"
      R"(itor","title":"work"})",
      R"({"start_time":"2024-05-01 09:00:00","duration":60,"distance_x":0,"distance_y":0,)"
      R"("strokes":0,"scrolls":0,"app":"editor","title":"w)"
      "\xc3\x28"
      R"(ork"})",
      R"({"start_time":"2024-05-01 09:00:00","duration":60,"distance_x":0,"distance_y":0,)"
      R"("strokes":0,"scrolls":0,"app":"editor","title":")"
      "\xed\xa0\x80"
      R"("})",
  };
  for (const auto& body : bodies) {
    EXPECT_EQ(send("POST", "/api/Activity/", body).status, 400);
    EXPECT_EQ(send("POST", "/api/Activity/bulk/", "[" + body + "]").status, 400);
  }
  EXPECT_EQ(stored(), 0);
}

TEST_F(SecurityTest, InvalidUtf8InAFormBodyIsRefusedAndStoresNothing) {
  EXPECT_EQ(send("POST", "/api/SystemSettings/", "role=%FF%FE", "application/x-www-form-urlencoded")
                .status,
            400);
  EXPECT_EQ(
      send("POST", "/api/SystemSettings/", "ro\xffle=night", "application/x-www-form-urlencoded")
          .status,
      400);
  EXPECT_EQ(send("POST", "/api/SystemSettings/",
                 "--XX\r\nContent-Disposition: form-data; name=\"role\"\r\n\r\nn\xc3\x28ight\r\n"
                 "--XX--\r\n",
                 "multipart/form-data; boundary=XX")
                .status,
            400);
  EXPECT_EQ(count_rows("activities_systemsettings"), 1);
  EXPECT_EQ(
      send("POST", "/api/SystemSettings/", "role=%E5%A4%9C", "application/x-www-form-urlencoded")
          .json()["role"],
      "夜");
}

}  // namespace
}  // namespace vk::testing

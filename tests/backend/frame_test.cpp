// The frame every answer passes through: transport headers, routing, the
// trailing-slash rule, the API roots, the page routes and the error shapes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class FrameTest : public ApiTest {
 protected:
  static bool is_html_page(const Reply& r) {
    return r.header("Content-Type").value_or("").rfind("text/html", 0) == 0 && !r.is_json();
  }
  // A JSON object whose only member is "detail", a text.
  static void expect_detail_only(const Reply& r) {
    ASSERT_TRUE(r.is_json()) << r.body;
    Json j = r.json();
    ASSERT_TRUE(j.is_object()) << r.body;
    EXPECT_EQ(j.size(), 1u) << r.body;
    EXPECT_TRUE(j.contains("detail") && j["detail"].is_string()) << r.body;
  }
  std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> out;
    for (const auto& [k, v] : object.items()) out.push_back(k);
    return out;
  }
};

TEST_F(FrameTest, EveryAnswerClosesTheConnectionAndCarriesTheSafetyHeaders) {
  const std::vector<std::pair<std::string, std::string>> requests = {
      {"GET", "/api/"},
      {"GET", "/dashboard"},
      {"GET", "/static/app.js"},
      {"GET", "/api/Activity"},              // 301
      {"POST", "/api/Activity"},             // 500
      {"GET", "/no/such/path/"},             // 404 page
      {"GET", "/api/Activity/12345/"},       // 404 JSON
      {"GET", "/api/Activity/bulk/"},        // 405
      {"DELETE", "/api/SystemSettings/1/"},  // 204
  };
  for (const auto& [method, target] : requests) {
    SCOPED_TRACE(method + " " + target);
    Reply r = send(method, target, std::nullopt);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.header("Connection"), "close");
    EXPECT_EQ(r.header("X-Frame-Options"), "DENY");
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(r.header("Referrer-Policy"), "same-origin");
    EXPECT_EQ(r.header("Cross-Origin-Opener-Policy"), "same-origin");
  }
}

TEST_F(FrameTest, ConnectionIsClosedAfterOneAnswerEvenWhenKeepAliveIsAsked) {
  // exchange() reads to the end of the connection: it returns only once the
  // server has closed it.
  Reply r = raw("GET /api/ HTTP/1.1\r\nHost: " + host() + "\r\nConnection: keep-alive\r\n\r\n");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Connection"), "close");
}

TEST_F(FrameTest, JsonAnswersAreCompactUtf8WithNonAsciiWrittenAsItIs) {
  Reply r = post_json("/api/Activity/",
                      activity_body("2024-05-01 09:00:00", "設計書 \"v2\"", "エディタ"));
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_THAT(r.header("Content-Type").value_or(""), StartsWith("application/json"));
  EXPECT_THAT(r.body, HasSubstr("\"app\":\"エディタ\",\"title\":\"設計書 \\\"v2\\\"\""));
  EXPECT_THAT(r.body, Not(HasSubstr("\\u")));
  EXPECT_THAT(r.body, Not(HasSubstr("\": ")));
  EXPECT_THAT(r.body, Not(HasSubstr(", \"")));
}

TEST_F(FrameTest, ApiRootListsTheSixCollectionsInOrderAsUrlsOfTheHostAsked) {
  for (const std::string& host : {this->host(), "localhost:" + std::to_string(port())}) {
    SCOPED_TRACE(host);
    Reply r = get("/api/", {{"Host", host}});
    ASSERT_EQ(r.status, 200);
    Json j = r.json();
    EXPECT_EQ(keys(j),
              (std::vector<std::string>{"Activity", "SystemSettings", "user_def/Perspective",
                                        "user_def/Category", "user_def/CategorizedActivity",
                                        "user_def/CategorizedKeyword"}));
    for (const auto& [name, value] : j.items()) {
      EXPECT_EQ(value, "http://" + host + "/api/" + name + "/");
    }
  }
}

TEST_F(FrameTest, SystemRootListsTheUpdateHistory) {
  Reply r = get("/system/");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "{\"UpdateHistory\":\"" + url("/system/UpdateHistory/") + "\"}");
}

TEST_F(FrameTest, PathWithoutFinalSlashRedirectsKeepingTheQuery) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/api/Activity", "/api/Activity/"},
      {"/api", "/api/"},
      {"/api/Activity/7", "/api/Activity/7/"},
      {"/api/Activity/time_period?start=a%20b&end=c",
       "/api/Activity/time_period/?start=a%20b&end=c"},
  };
  for (const auto& [target, location] : cases) {
    SCOPED_TRACE(target);
    Reply r = get(target);
    EXPECT_EQ(r.status, 301);
    EXPECT_EQ(r.header("Location"), location);
  }
}

TEST_F(FrameTest, WriteToAPathWithoutFinalSlashFailsWithTheErrorPageAndStoresNothing) {
  for (const std::string method : {"POST", "PUT", "PATCH", "DELETE"}) {
    SCOPED_TRACE(method);
    const std::string target = method == "POST" ? "/api/Activity" : "/api/SystemSettings/1";
    Reply r = send(method, target, dump_compact(activity_body("2024-05-01 09:00:00")));
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(is_html_page(r)) << r.body;
  }
  EXPECT_EQ(count_rows("activities_activity"), 0);
  EXPECT_EQ(count_rows("activities_systemsettings"), 1);
}

TEST_F(FrameTest, UnmatchedPathAnswersTheNotFoundPage) {
  for (const std::string target : {"/nowhere", "/api/nothing/", "/api/Activity/1/extra/",
                                   "/api/activity/", "/API/", "/api/Activity/1.5/"}) {
    SCOPED_TRACE(target);
    Reply r = get(target);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(is_html_page(r)) << r.body;
  }
}

TEST_F(FrameTest, FixedPathsAreMatchedBeforeTheRecordRoute) {
  Reply bulk = get("/api/Activity/bulk/");
  EXPECT_EQ(bulk.status, 405);
  expect_detail_only(bulk);
  EXPECT_THAT(bulk.header("Allow").value_or(""), HasSubstr("POST"));

  // A record route would answer 404 for these ids; the fixed paths fail on
  // their missing query parameters instead.
  for (const std::string name : {"time_period", "paginated_event", "total_event_time_by_hour"}) {
    EXPECT_EQ(get("/api/Activity/" + name + "/").status, 500) << name;
  }
}

TEST_F(FrameTest, PageRoutesServeTheDashboardOnlyWithoutTheFinalSlash) {
  const std::string page = read_text(resource_dir() / "templates" / "index.html");
  ASSERT_FALSE(page.empty());
  // The dashboard's own list of its pages, as its build writes it.
  std::vector<std::string> paths = {"/"};
  for (const auto& p : Json::parse(read_text(resource_dir() / "templates" / "pages.json"))) {
    paths.push_back(p.get<std::string>());
  }
  ASSERT_GE(paths.size(), 18u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Reply r = get(path);
    EXPECT_EQ(r.status, 200);
    EXPECT_THAT(r.header("Content-Type").value_or(""), StartsWith("text/html"));
    EXPECT_EQ(r.body, page);
    if (path != "/") {
      EXPECT_EQ(get(path + "/").status, 404);
    }
  }
}

TEST_F(FrameTest, ClientErrorsOfTheApiAnswerADetailObject) {
  struct Case {
    std::string method, target;
    std::optional<std::string> body;
    std::string content_type;
    int status;
  };
  const std::vector<Case> cases = {
      {"GET", "/api/Activity/12345/", std::nullopt, "", 404},
      {"DELETE", "/api/SystemSettings/99/", std::nullopt, "", 404},
      {"GET", "/api/Activity/bulk/", std::nullopt, "", 405},
      {"POST", "/api/Activity/1/", "{}", "application/json", 405},
      {"PUT", "/api/Activity/", "{}", "application/json", 405},
      {"POST", "/api/Activity/", "{\"start_time\":", "application/json", 400},
      {"POST", "/api/Activity/bulk/", "[{}", "", 400},
      {"POST", "/api/Activity/", "{\"duration\":1e400}", "application/json", 400},
      {"POST", "/api/Activity/", "start_time=x", "text/plain", 415},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    Reply r = send(c.method, c.target, c.body, c.content_type);
    EXPECT_EQ(r.status, c.status);
    expect_detail_only(r);
    EXPECT_EQ(r.body.find("\\u"), std::string::npos) << r.body;
  }
}

TEST_F(FrameTest, UnexpectedFailureAnswersTheErrorPageAndTheServerGoesOn) {
  Reply failed = get("/api/Activity/time_period/?start=yesterday&end=today");
  EXPECT_EQ(failed.status, 500);
  EXPECT_TRUE(is_html_page(failed)) << failed.body;
  EXPECT_EQ(get("/api/").status, 200);
  EXPECT_EQ(post_json("/api/Activity/", activity_body("2024-05-01 09:00:00")).status, 201);
}

}  // namespace
}  // namespace vk::testing

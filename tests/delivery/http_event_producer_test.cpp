#include "delivery/http_event_producer.h"

#include <gtest/gtest.h>

#include "delivery/collecting_server.h"
#include "delivery/test_support.h"

namespace vk::delivery {
namespace {

using testing::at;
using testing::CollectingServer;
using testing::FakeClock;
using testing::LogCapture;
using namespace std::chrono_literals;

constexpr const char* kActivity = "api/Activity/";
constexpr const char* kActivityBulk = "api/Activity/bulk/";
constexpr const char* kAudioBulk = "api/AudioActivity/CreateActivity/bulk/";

RecorderData recorder(Instant start, double dx = 1.5, double dy = 0, std::int64_t strokes = 3,
                      std::int64_t scrolls = 4) {
  return RecorderData{start, dx, dy, strokes, scrolls};
}

// Against a server that asks for no log-in, as the local server does.
class LocalProducerTest : public ::testing::Test {
 protected:
  std::unique_ptr<HttpEventProducer> make(const std::string& zone = "Asia/Tokyo") {
    return std::make_unique<HttpEventProducer>(server_.base_url(), zone, "", "", false, clock_);
  }
  std::unique_ptr<HttpEventProducer> make_at(const std::string& url) {
    return std::make_unique<HttpEventProducer>(url, "UTC", "", "", false, clock_);
  }
  // Delivers one activity record starting at `minute` past 09:00 UTC.
  void record(HttpEventProducer& p, int minute, const std::string& title = "doc") {
    Instant start = at("2024-05-01T09:00:00Z") + std::chrono::minutes(minute);
    p.createEvent(recorder(start), {"editor", title}, start + 30s);
  }
  std::vector<std::string> pool_titles(const HttpEventProducer& p) const {
    std::vector<std::string> out;
    for (const auto& body : p.request_pool()) out.push_back(body["title"]);
    return out;
  }

  FakeClock clock_{at("2024-05-01T10:00:00Z")};
  CollectingServer server_{0, false};
};

TEST_F(LocalProducerTest, RecordBodiesCarryTheirKeysInOrderAndTheSendingForm) {
  auto p = make();
  Instant start = at("2024-05-01T00:00:00.123456Z");
  p->createEvent(recorder(start), {"editor", "doc"}, start + 90061500ms);
  clock_.set(at("2024-05-01T00:01:40.5Z"));
  p->createBlankEvent(at("2024-05-01T00:00:00Z"));
  p->createAudioActivityEvent({"player", "song"}, start, start + 61s);

  auto activity = server_.requests_to(kActivity);
  ASSERT_EQ(activity.size(), 2u);
  EXPECT_EQ(activity[0].body,
            R"({"start_time":"2024-05-01 09:00:00.123456+0900","duration":3661,"distance_x":1.5,)"
            R"("distance_y":0.0,"strokes":3,"scrolls":4,"app":"editor","title":"doc"})");
  EXPECT_EQ(activity[0].content_type, "application/json");
  EXPECT_EQ(activity[1].body,
            R"({"start_time":"2024-05-01 09:00:00.000000+0900","duration":100,"distance_x":0,)"
            R"("distance_y":0,"strokes":0,"scrolls":0,"app":"blank","title":"blank"})");
  auto audio = server_.requests_to("api/AudioActivity/CreateActivity/");
  ASSERT_EQ(audio.size(), 1u);
  EXPECT_EQ(audio[0].body,
            R"({"start_time":"2024-05-01 09:00:00.123456+0900","end_time":"2024-05-01 )"
            R"(09:01:01.123456+0900","duration":61,"start_app":"player","start_title":"song",)"
            R"("longest_app":null,"longest_title":null,"another_app":null,"another_title":null})");
  EXPECT_TRUE(p->request_pool().empty());
}

TEST_F(LocalProducerTest, DurationFollowsTheEndTimeRule) {
  auto p = make("UTC");
  Instant start = at("2024-05-01T09:00:00Z");
  struct Case {
    std::optional<Instant> end;
    Instant now;
    std::int64_t duration;
  } cases[] = {
      {start - 1s, start, 0},                 // an end before the start counts as no time
      {start + 25h, start, 3600},             // whole days drop out
      {std::nullopt, start + 42500ms, 42},    // no end: up to now, rounded down
      {std::nullopt, start - 5300ms, 86394},  // now before the start wraps around
  };
  for (const auto& c : cases) {
    clock_.set(c.now);
    p->createEvent(recorder(start), {"editor", "doc"}, c.end);
  }
  auto posts = server_.requests_to(kActivity);
  ASSERT_EQ(posts.size(), std::size(cases));
  for (size_t i = 0; i < posts.size(); ++i) {
    EXPECT_EQ(Json::parse(posts[i].body)["duration"], cases[i].duration) << i;
  }
}

TEST_F(LocalProducerTest, TitlesFollowTheTitleRuleAndAppsAreSentUnchanged) {
  auto p = make("UTC");
  Instant start = at("2024-05-01T09:00:00Z");
  std::string long_title;
  for (int i = 0; i < 300; ++i) long_title += "\xE3\x81\x82";  // 300 times "あ"
  p->createEvent(recorder(start), {"", ""}, start);
  p->createEvent(recorder(start + 1s), {"editor", long_title}, start + 1s);
  p->createAudioActivityEvent({"player", ""}, start, start + 1s);
  auto posts = server_.requests_to(kActivity);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(Json::parse(posts[0].body)["title"], "NONE");
  EXPECT_EQ(Json::parse(posts[0].body)["app"], "");
  EXPECT_EQ(Json::parse(posts[1].body)["title"], long_title.substr(0, 256 * 3));
  auto audio = server_.requests_to("api/AudioActivity/CreateActivity/");
  ASSERT_EQ(audio.size(), 1u);
  EXPECT_EQ(Json::parse(audio[0].body)["start_title"], "NONE");
}

TEST_F(LocalProducerTest, EachAnswerToASingleSendDecidesWhetherTheRecordWaits) {
  struct Case {
    int status;
    bool pooled;
    const char* logged;  // a line the answer leaves in the log
  } cases[] = {
      {201, false, nullptr},
      {301, false, nullptr},
      {302, true, nullptr},
      {400, false, "* BAD REQUEST *"},
      {403, true, "HttpError 403 Client Error: Forbidden for url: "},
      {500, true, "HttpError 500 Server Error: Internal Server Error for url: "},
  };
  for (const auto& c : cases) {
    LogCapture log;
    auto p = make();
    server_.answer_next(c.status, "the server's reason");
    record(*p, 0);
    EXPECT_EQ(p->request_pool().size(), c.pooled ? 1u : 0u) << c.status;
    if (c.logged) {
      EXPECT_TRUE(log.has(c.logged)) << c.status << "\n" << log.all();
    }
    if (c.status == 400) {
      EXPECT_TRUE(log.has("error the server's reason")) << log.all();
    }
  }
}

TEST_F(LocalProducerTest, EachAnswerToABulkSendDecidesWhetherThePoolEmpties) {
  struct Case {
    int status;
    bool cleared;
  } cases[] = {{200, true},  {201, true},  {301, true}, {302, false},
               {400, false}, {403, false}, {500, false}};
  for (const auto& c : cases) {
    auto p = make();
    server_.answer_next(500);
    record(*p, 0, "first");
    ASSERT_EQ(p->request_pool().size(), 1u);
    const size_t bulk_before = server_.requests_to(kActivityBulk).size();
    server_.answer_next(c.status);
    record(*p, 1, "second");
    auto bulk = server_.requests_to(kActivityBulk);
    ASSERT_EQ(bulk.size(), bulk_before + 1) << c.status;
    Json sent = Json::parse(bulk.back().body);
    ASSERT_TRUE(sent.is_array());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["title"], "first");
    EXPECT_EQ(sent[1]["title"], "second");
    if (c.cleared) {
      EXPECT_TRUE(p->request_pool().empty()) << c.status;
    } else {
      EXPECT_EQ(pool_titles(*p), (std::vector<std::string>{"first", "second"})) << c.status;
    }
  }
}

TEST_F(LocalProducerTest, RedirectsAreNotFollowed) {
  auto p = make();
  server_.answer_next(302);
  record(*p, 0);
  EXPECT_EQ(server_.requests().size(), 1u);  // nothing asked at the Location
}

TEST_F(LocalProducerTest, ARecordRejectedOnItsOwnIsDroppedButARejectedBulkKeepsAll) {
  auto p = make();
  server_.answer_next(400);
  record(*p, 0, "rejected alone");
  EXPECT_TRUE(p->request_pool().empty());
  server_.answer_next(500);
  record(*p, 1, "waits");
  server_.answer_next(400);
  record(*p, 2, "joins");
  EXPECT_EQ(pool_titles(*p), (std::vector<std::string>{"waits", "joins"}));
}

TEST_F(LocalProducerTest, FlushSendsTheAudioPoolInBulkAndNothingWhenEmpty) {
  auto p = make();
  p->flushEvents();
  EXPECT_TRUE(server_.requests().empty());
  Instant start = at("2024-05-01T09:00:00Z");
  server_.answer_next(503);
  p->createAudioActivityEvent({"player", "song"}, start, start + 10s);
  ASSERT_EQ(p->request_pool().size(), 1u);
  p->flushEvents();
  auto bulk = server_.requests_to(kAudioBulk);
  ASSERT_EQ(bulk.size(), 1u);
  EXPECT_EQ(Json::parse(bulk[0].body).size(), 1u);
  EXPECT_TRUE(p->request_pool().empty());
  ASSERT_EQ(server_.stored().size(), 1u);
  EXPECT_EQ(server_.stored()[0].first, kAudioBulk);
}

TEST_F(LocalProducerTest, ServerDownThenUpDeliversThePoolOldestFirst) {
  const int port = testing::unused_port();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/vx/";
  auto p = make_at(url);
  LogCapture log;

  ::testing::internal::CaptureStdout();
  record(*p, 0, "one");
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.rfind("ConnectinError ", 0), 0u) << printed;
  EXPECT_EQ(p->request_pool().size(), 1u);

  record(*p, 1, "two");
  record(*p, 2, "three");
  EXPECT_EQ(pool_titles(*p), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(log.has("error ConnectinError")) << log.all();
  EXPECT_TRUE(log.has("info " + url + "api/Activity/bulk/")) << log.all();

  CollectingServer back_up(port, false);
  record(*p, 3, "four");
  EXPECT_TRUE(p->request_pool().empty());
  auto bulk = back_up.requests_to(kActivityBulk);
  ASSERT_EQ(bulk.size(), 1u);
  std::vector<std::string> titles;
  for (const auto& r : Json::parse(bulk[0].body)) titles.push_back(r["title"]);
  EXPECT_EQ(titles, (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_TRUE(back_up.requests_to(kActivity).empty());
}

TEST_F(LocalProducerTest, ADroppedConnectionAndAnAnswerThatIsNotHttpKeepTheRecord) {
  struct Case {
    testing::BrokenServer::Mode mode;
    const char* logged;
  } cases[] = {{testing::BrokenServer::Mode::kDrop, "warning * Remote Connectin Error *"},
               {testing::BrokenServer::Mode::kGarbage, "error * Protocol Error *"}};
  for (const auto& c : cases) {
    testing::BrokenServer broken(c.mode);
    LogCapture log;
    auto p = make_at(broken.base_url());
    record(*p, 0);
    EXPECT_EQ(p->request_pool().size(), 1u);
    EXPECT_TRUE(log.has(c.logged)) << log.all();
    EXPECT_GE(broken.connections(), 1);
  }
}

// Log-in mode against the collecting server.
class LoginProducerTest : public ::testing::Test {
 protected:
  std::unique_ptr<HttpEventProducer> make(
      const std::string& password = CollectingServer::kPassword) {
    return std::make_unique<HttpEventProducer>(server_.base_url(), "UTC", CollectingServer::kUser,
                                               password, true, clock_);
  }
  void record(HttpEventProducer& p, int minute, const std::string& title = "doc") {
    Instant start = at("2024-05-01T09:00:00Z") + std::chrono::minutes(minute);
    p.createEvent(recorder(start), {"editor", title}, start + 30s);
  }
  size_t logins() const { return server_.requests_to("account/api-login/").size(); }

  FakeClock clock_{at("2024-05-01T10:00:00Z")};
  CollectingServer server_;
};

TEST_F(LoginProducerTest, SignsInAtOnceAndPostsWithTheSessionAndTheNewToken) {
  auto p = make();
  ASSERT_TRUE(p->hasSession());
  auto csrf = server_.requests_to("account/csrf/");
  ASSERT_EQ(csrf.size(), 1u);
  EXPECT_TRUE(csrf[0].cookies.empty());
  auto login = server_.requests_to("account/api-login/");
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].status, 200);
  EXPECT_EQ(login[0].referer, server_.base_url());
  EXPECT_EQ(Json::parse(login[0].body), (Json{{"username", CollectingServer::kUser},
                                              {"password", CollectingServer::kPassword}}));

  record(*p, 0);
  auto posts = server_.requests_to(kActivity);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].status, 201);
  EXPECT_EQ(posts[0].csrf_header, p->csrf_cookie());
  EXPECT_NE(p->csrf_cookie(), login[0].csrf_header);  // the log-in issued a new token
  EXPECT_EQ(posts[0].referer, server_.base_url());
  EXPECT_EQ(server_.stored().size(), 1u);
}

TEST_F(LoginProducerTest, AMissingSessionSignsInAgainAndDeliversThePool) {
  for (int missing_status : {302, 403}) {
    server_.set_missing_session_status(missing_status);
    auto p = make();
    const size_t logins_before = logins();
    server_.expire_sessions();
    record(*p, 0, "refused");
    EXPECT_FALSE(p->hasSession()) << missing_status;
    EXPECT_EQ(p->request_pool().size(), 1u);
    EXPECT_EQ(logins(), logins_before);  // the next send signs in, not this one

    const size_t stored_before = server_.stored().size();
    record(*p, 1, "next");
    EXPECT_TRUE(p->hasSession());
    EXPECT_EQ(logins(), logins_before + 1);
    EXPECT_TRUE(p->request_pool().empty()) << missing_status;
    auto stored = server_.stored();
    ASSERT_EQ(stored.size(), stored_before + 2);
    EXPECT_EQ(stored[stored_before].first, kActivityBulk);
    EXPECT_EQ(stored[stored_before].second["title"], "refused");
    EXPECT_EQ(stored[stored_before + 1].second["title"], "next");
  }
}

TEST_F(LoginProducerTest, ABulkSentWithoutSessionSignsInAtOnceAndKeepsThePool) {
  for (int missing_status : {302, 403}) {
    server_.set_missing_session_status(missing_status);
    auto p = make();
    server_.answer_next(500);
    record(*p, 0, "waits");
    server_.expire_sessions();
    const size_t logins_before = logins();
    record(*p, 1, "refused in bulk");
    EXPECT_EQ(logins(), logins_before + 1) << missing_status;
    EXPECT_TRUE(p->hasSession());
    EXPECT_EQ(p->request_pool().size(), 2u);
    record(*p, 2, "delivers");
    EXPECT_TRUE(p->request_pool().empty());
  }
}

TEST_F(LoginProducerTest, WithoutALogInRecordsWaitUntilTheServerIsBack) {
  const int port = testing::unused_port();
  LogCapture log;
  HttpEventProducer p("http://127.0.0.1:" + std::to_string(port) + "/vx/", "UTC",
                      CollectingServer::kUser, CollectingServer::kPassword, true, clock_);
  EXPECT_FALSE(p.hasSession());
  EXPECT_TRUE(log.has("error *ConnectionError*")) << log.all();
  record(p, 0, "one");
  record(p, 1, "two");
  EXPECT_EQ(p.request_pool().size(), 2u);

  CollectingServer back_up(port);
  record(p, 2, "three");
  EXPECT_TRUE(p.hasSession());
  EXPECT_TRUE(p.request_pool().empty());
  ASSERT_EQ(back_up.stored().size(), 3u);
  EXPECT_EQ(back_up.stored()[0].second["title"], "one");
}

TEST_F(LoginProducerTest, ACsrfAnswerWithoutTheTokenHeaderIsAFailedLogIn) {
  server_.set_csrf_header_missing(true);
  auto p = make();
  EXPECT_FALSE(p->hasSession());
  EXPECT_TRUE(server_.requests_to("account/api-login/").empty());
  record(*p, 0);
  EXPECT_EQ(p->request_pool().size(), 1u);
  EXPECT_TRUE(server_.requests_to(kActivity).empty());
}

TEST_F(LoginProducerTest, CloseSignsOut) {
  auto p = make();
  ASSERT_EQ(server_.active_sessions(), 1);
  p->close();
  auto logout = server_.requests_to("account/api-logout/");
  ASSERT_EQ(logout.size(), 1u);
  EXPECT_EQ(logout[0].status, 200);
  EXPECT_EQ(logout[0].referer, server_.base_url());
  EXPECT_EQ(server_.active_sessions(), 0);
}

TEST_F(LoginProducerTest, ThePasswordIsNeverLoggedNorPrinted) {
  LogCapture log;
  ::testing::internal::CaptureStdout();
  {
    auto p = make();
    server_.expire_sessions();
    record(*p, 0);
    record(*p, 1);
    p->close();
    auto wrong = make("wrong-Password-7");  // refused: its posts come back 302
    record(*wrong, 0);
    record(*wrong, 1);
  }
  {
    HttpEventProducer down("http://127.0.0.1:" + std::to_string(testing::unused_port()) + "/vx/",
                           "UTC", CollectingServer::kUser, CollectingServer::kPassword, true,
                           clock_);
    record(down, 0);
  }
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(log.lines().empty());
  for (const char* secret : {CollectingServer::kPassword, "wrong-Password-7"}) {
    EXPECT_EQ(log.all().find(secret), std::string::npos) << log.all();
    EXPECT_EQ(printed.find(secret), std::string::npos) << printed;
  }
}

}  // namespace
}  // namespace vk::delivery

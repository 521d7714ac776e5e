// The collecting server's log-in protocol, sessions, CSRF tokens and the
// keeping apart of users, over HTTP against a real PostgreSQL.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "backend/api_test_support.h"
#include "team/team_rig.h"
#include "testing/loopback.h"

namespace vk::testing {
namespace {

Json activity(const std::string& start, const std::string& title = "work",
              std::int64_t duration = 60) {
  return {{"start_time", start}, {"duration", duration}, {"distance_x", 1.5}, {"distance_y", 2},
          {"strokes", 3},        {"scrolls", 4},         {"app", "editor"},   {"title", title}};
}

class TeamProtocolTest : public TeamServerTest {};

TEST_F(TeamProtocolTest, LogInSetsSessionCookiesAndANewTokenForThePosts) {
  add_user("alice");
  TeamClient c(port_);
  auto csrf = c.send("GET", "account/csrf/", std::nullopt, true);
  ASSERT_EQ(csrf.status, 200);
  ASSERT_EQ(csrf.headers.count("X-CSRFToken"), 1u);
  const std::string first = csrf.headers.find("X-CSRFToken")->second;
  EXPECT_EQ(c.cookies()["csrftoken"], first);

  Json creds = {{"username", "alice"}, {"password", "pw-Secret-42"}};
  auto login = c.send("POST", "account/api-login/", creds.dump(), true,
                      {{"X-CSRFToken", first}, {"Referer", c.base_url()}});
  EXPECT_EQ(login.status, 200);
  EXPECT_FALSE(c.cookies()["sessionid"].empty());
  EXPECT_NE(c.cookies()["csrftoken"], first);
  bool http_only = false;
  for (auto [it, end] = login.headers.equal_range("Set-Cookie"); it != end; ++it) {
    if (it->second.rfind("sessionid=", 0) == 0) {
      http_only = it->second.find("HttpOnly") != std::string::npos;
    }
  }
  EXPECT_TRUE(http_only);

  // The session's token is the new cookie; the first one no longer serves.
  auto stale = c.send("POST", "api/Activity/", activity("2024-05-01 09:00:00").dump(), true,
                      {{"X-CSRFToken", first}});
  EXPECT_EQ(stale.status, 403);
  auto stored = c.post("api/Activity/", activity("2024-05-01 09:00:00"));
  EXPECT_EQ(stored.status, 201) << stored.body;
  EXPECT_EQ(stored.json()["start_time"], "2024-05-01T09:00:00+09:00");
  EXPECT_EQ(count("SELECT count(*) FROM activities_activity"), 1);
}

TEST_F(TeamProtocolTest, LogInWithoutMatchingCsrfCookieAndHeaderIsRefused) {
  add_user("alice");
  Json creds = {{"username", "alice"}, {"password", "pw-Secret-42"}};
  TeamClient c(port_);
  const auto csrf = c.send("GET", "account/csrf/", std::nullopt, true);
  auto token = csrf.headers.find("X-CSRFToken");
  ASSERT_NE(token, csrf.headers.end());
  struct Case {
    const char* name;
    bool cookie;
    std::string header;
  } cases[] = {
      {"no header", true, ""},
      {"header differs from the cookie", true, "0123"},
      {"no cookie", false, token->second},
  };
  for (const auto& k : cases) {
    std::multimap<std::string, std::string> h;
    if (!k.header.empty()) h.emplace("X-CSRFToken", k.header);
    auto r = c.send("POST", "account/api-login/", creds.dump(), k.cookie, h);
    EXPECT_EQ(r.status, 403) << k.name;
  }
  EXPECT_EQ(count("SELECT count(*) FROM vk_session"), 0);
}

TEST_F(TeamProtocolTest, WithoutSessionApiPathsAnswer403AndOtherPathsRedirect) {
  struct Case {
    const char* method;
    const char* rel;
    int status;
  } cases[] = {
      {"POST", "api/Activity/", 403},
      {"POST", "api/Activity/bulk/", 403},
      {"POST", "api/AudioActivity/CreateActivity/", 403},
      {"POST", "api/AudioActivity/CreateActivity/bulk/", 403},
      {"GET", "api/Activity/", 403},
      {"GET", "api/Activity/DaemonSettings/1/?file=audio", 403},
      {"GET", "api/Activity/merged_event/", 403},
      {"GET", "dashboard", 302},
      {"GET", "system/", 302},
  };
  TeamClient c(port_);
  for (const auto& k : cases) {
    auto r = c.send(k.method, k.rel, std::string("[]"), false);
    EXPECT_EQ(r.status, k.status) << k.method << " " << k.rel;
  }
  // A session cookie that was never issued is no session.
  c.cookies()["sessionid"] = "forged";
  c.cookies()["csrftoken"] = "forged";
  EXPECT_EQ(c.post("api/Activity/", activity("2024-05-01 09:00:00")).status, 403);
}

TEST_F(TeamProtocolTest, DesktopPagesAndAdministrationAreNotOffered) {
  add_user("alice");
  auto c = logged_in("alice");
  for (const char* rel : {"dashboard", "about_this", "system/", "system/dbupload/",
                          "api/Activity/file_upload/", "static/app.js"}) {
    EXPECT_EQ(c->get(rel).status, 404) << rel;
  }
}

TEST_F(TeamProtocolTest, PathsWithoutTheFinalSlashAreRedirectedWithTheirQuery) {
  add_user("alice");
  auto c = logged_in("alice");
  auto r = c->get("api/Activity/merged_event?show_policy=1");
  EXPECT_EQ(r.status, 301);
  auto to = r.headers.find("Location");
  ASSERT_NE(to, r.headers.end());
  EXPECT_EQ(to->second, "/vx/api/Activity/merged_event/?show_policy=1");
  EXPECT_EQ(c->get("api/Nothing").status, 404);
}

TEST_F(TeamProtocolTest, WrongPasswordStartsNoSessionAndRepeatedFailuresAreStopped) {
  add_user("alice");
  add_user("bob");
  for (int i = 0; i < 5; ++i) {
    TeamClient c(port_);
    EXPECT_EQ(c.login("alice", "wrong-password"), 400);
    EXPECT_EQ(c.post("api/Activity/", activity("2024-05-01 09:00:00")).status, 403);
  }
  // The name is now locked for a while, right password or not; others are not.
  TeamClient c(port_);
  EXPECT_EQ(c.login("alice", "pw-Secret-42"), 429);
  EXPECT_EQ(c.login("bob", "pw-Secret-42"), 200);
  EXPECT_EQ(count("SELECT count(*) FROM vk_session"), 1);
  // An unknown name fails like a wrong password.
  EXPECT_EQ(TeamClient(port_).login("nobody", "pw-Secret-42"), 400);
}

// Behind the TLS proxy every connection is the proxy's: the log-in limits
// count the address the proxy put last in X-Forwarded-For.
class BehindProxyTest : public TeamServerTest {
 protected:
  void configure(team::TeamConfig& c) override { c.behind_proxy = true; }
  std::unique_ptr<TeamClient> via_proxy(const std::string& forwarded_for) {
    auto c = std::make_unique<TeamClient>(port_);
    c->always_send("X-Forwarded-For", forwarded_for);
    return c;
  }
};

TEST_F(BehindProxyTest, OneClientsFailuresLockOutThatClientOnly) {
  add_user("bob");
  // Twenty failures of one client, under twenty names, each with another
  // hop of its own making before the proxy's.
  for (int i = 0; i < 20; ++i) {
    auto c = via_proxy("192.0.2." + std::to_string(i) + ", 203.0.113.7");
    EXPECT_EQ(c->login("name-" + std::to_string(i), "wrong-password"), 400) << i;
  }
  // A forged earlier hop does not escape the limit of that client.
  EXPECT_EQ(via_proxy("198.51.100.1, 203.0.113.7")->login("name-x", "wrong-password"), 429);
  EXPECT_EQ(via_proxy("203.0.113.7")->login("bob", "pw-Secret-42"), 429);
  // Another client behind the same proxy is not locked out, whatever it
  // claims before the proxy's hop.
  EXPECT_EQ(via_proxy("203.0.113.7, 203.0.113.8")->login("bob", "pw-Secret-42"), 200);
  EXPECT_EQ(via_proxy("2001:db8::1")->login("bob", "pw-Secret-42"), 200);
}

// The team server faces the network: it refuses what the desktop program's
// server refuses, through the same HTTP layer.
TEST_F(TeamProtocolTest, HostileBodiesAreRefusedAsOnTheDesktop) {
  add_user("alice");
  auto c = logged_in("alice");
  const std::string nested = "{\"a\":" + std::string(50'000, '[') + std::string(50'000, ']') + "}";
  for (const char* path :
       {"api/Activity/", "api/Activity/bulk/", "api/AudioActivity/CreateActivity/",
        "api/AudioActivity/CreateActivity/bulk/"}) {
    auto r = c->send("POST", path, nested, true, {{"X-CSRFToken", c->cookies()["csrftoken"]}});
    EXPECT_EQ(r.status, 400) << path;
    EXPECT_NE(r.body.find("nested deeper than 64 levels"), std::string::npos)
        << r.body.substr(0, 200);
  }
  // Refused before the body is read: declared beyond the limit, or sent in
  // chunks past it; no session is needed to be refused.
  const std::string head =
      "POST /vx/api/Activity/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/json\r\n";
  auto declared = vk::testing::exchange(
      port_, head + "Content-Length: " + std::to_string((16u << 20) + 1) + "\r\n\r\n");
  EXPECT_EQ(declared.status, 413);
  std::string chunks;
  const std::string mib(1u << 20, ' ');
  for (int i = 0; i < 17; ++i) chunks += "100000\r\n" + mib + "\r\n";
  auto chunked = vk::testing::exchange(
      port_, head + "Transfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n");
  EXPECT_EQ(chunked.status, 413);
  EXPECT_EQ(count("SELECT count(*) FROM activities_activity"), 0);
  EXPECT_EQ(c->post("api/Activity/", activity("2024-05-01 09:00:00")).status, 201);
}

TEST_F(TeamProtocolTest, MoreTricklingClientsThanWorkersLeaveLogInsServed) {
  add_user("alice");
  std::atomic<bool> stop{false};
  std::vector<std::thread> trickling;
  // The rig's server has 4 workers.
  for (int i = 0; i < 40; ++i) {
    trickling.emplace_back([this, &stop] {
      int fd = connect_loopback(port_);
      const std::string request =
          "GET /vx/account/csrf/ HTTP/1.1\r\nX-Slow: " + std::string(500, 'a');
      for (char ch : request) {
        if (stop || fd < 0 || ::send(fd, &ch, 1, MSG_NOSIGNAL) != 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (fd >= 0) ::close(fd);
    });
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TeamClient(port_).login("alice", "pw-Secret-42"), 200);
  stop = true;
  for (auto& t : trickling) t.join();
}

// Password checks run two at a time (each takes tens of MiB); the others wait
// their turn on the server instead of failing or timing out.
TEST_F(TeamProtocolTest, TwoHundredLogInsAtOnceAllSucceed) {
  add_user("alice");
  constexpr int kClients = 200;
  std::vector<int> statuses(kClients, 0);
  std::vector<std::thread> clients;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([this, i, &statuses] {
      TeamClient c(port_);
      c.set_read_timeout(600);
      statuses[i] = c.login("alice", "pw-Secret-42");
    });
  }
  for (auto& t : clients) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  RecordProperty("seconds", std::to_string(seconds));
  std::printf("%d log-ins at once finished in %.1f s\n", kClients, seconds);
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(statuses[i], 200) << "client " << i;
}

// How many connections one address holds open at once: 256 directly, any
// number behind the proxy (every client has the proxy's address there).
int open_connections_until_refused(int port, int at_most, std::vector<int>& fds) {
  for (int i = 0; i < at_most; ++i) {
    int fd = connect_loopback(port);
    if (fd < 0) return i;
    fds.push_back(fd);
  }
  // The server closes a connection beyond the share as it takes it: the
  // first that reads the end of its stream is the one refused. Those it
  // keeps stay silent (their headers may take 30 seconds).
  std::vector<pollfd> polled;
  for (int fd : fds) polled.push_back({fd, POLLIN, 0});
  ::poll(polled.data(), polled.size(), 2000);
  for (int i = 0; i < static_cast<int>(polled.size()); ++i) {
    if (polled[i].revents != 0) return i;
  }
  return at_most;
}

TEST_F(TeamProtocolTest, OneAddressHoldsAtMost256Connections) {
  std::vector<int> fds;
  EXPECT_EQ(open_connections_until_refused(port_, 300, fds), 256);
  for (int fd : fds) ::close(fd);
}

TEST_F(BehindProxyTest, StrangersGuessingANameDelayItsUserButNeverLockThemOut) {
  add_user("alice");
  // Five clients guess alice's password once each; a sixth must wait.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(via_proxy("198.51.100." + std::to_string(i))->login("alice", "wrong-password"), 400);
  }
  EXPECT_EQ(via_proxy("198.51.100.5")->login("alice", "wrong-password"), 429);
  // Alice, from her own address, waits the delay the name asks (a second
  // after the fifth failure), and no longer.
  auto alice = via_proxy("203.0.113.20");
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  while ((status = alice->login("alice", "pw-Secret-42")) == 429 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(BehindProxyTest, ConnectionsAreNotCountedByAddress) {
  std::vector<int> fds;
  EXPECT_EQ(open_connections_until_refused(port_, 300, fds), 300);
  for (int fd : fds) ::close(fd);
}

TEST_F(TeamProtocolTest, ExpiredAndEndedSessionsAnswer403) {
  add_user("alice");
  auto c = logged_in("alice");
  ASSERT_EQ(c->post("api/Activity/", activity("2024-05-01 09:00:00")).status, 201);
  sql_->exec("UPDATE vk_session SET expires = now() - interval '1 second'");
  EXPECT_EQ(c->post("api/Activity/", activity("2024-05-01 09:01:00")).status, 403);

  ASSERT_EQ(c->login("alice", "pw-Secret-42"), 200);
  ASSERT_EQ(c->post("api/Activity/", activity("2024-05-01 09:02:00")).status, 201);
  const std::string session = c->cookies()["sessionid"];
  EXPECT_EQ(c->post("account/api-logout/", Json::object()).status, 200);
  c->cookies()["sessionid"] = session;  // a client that kept the old cookie
  EXPECT_EQ(c->post("api/Activity/", activity("2024-05-01 09:03:00")).status, 403);
  EXPECT_EQ(count("SELECT count(*) FROM activities_activity"), 2);
  // The session is kept only as a hash.
  EXPECT_EQ(count("SELECT count(*) FROM vk_session WHERE token_hash = '" + session + "'"), 0);
}

TEST_F(TeamProtocolTest, ASecondUserCannotSeeChangeOrDeleteTheFirstUsersRecordsById) {
  add_user("alice");
  add_user("bob");
  auto alice = logged_in("alice");
  auto bob = logged_in("bob");
  ASSERT_EQ(alice->post("api/Activity/", activity("2024-05-01 09:00:00", "secret plan")).status,
            201);
  const std::int64_t id = count("SELECT max(id) FROM activities_activity");
  const std::string rel = "api/Activity/" + std::to_string(id) + "/";
  ASSERT_EQ(alice->get(rel).status, 200);

  EXPECT_EQ(bob->get(rel).status, 404);
  EXPECT_EQ(bob->put(rel, activity("2024-05-02 09:00:00", "mine")).status, 404);
  EXPECT_EQ(bob->patch(rel, {{"title", "mine"}}).status, 404);
  EXPECT_EQ(bob->del(rel).status, 404);
  EXPECT_EQ(bob->get("api/Activity/").body, "[]");
  const std::string day = "?start=2024-05-01%2000:00:00.0&end=2024-05-02%2000:00:00.0";
  EXPECT_EQ(bob->get("api/Activity/time_period/" + day).body, "[]");
  EXPECT_EQ(bob->get("api/Activity/merged_event/").body, "[]");

  auto kept = alice->get(rel);
  EXPECT_EQ(kept.status, 200);
  EXPECT_EQ(kept.json()["title"], "secret plan");
  // Start times are unique per user only.
  EXPECT_EQ(bob->post("api/Activity/", activity("2024-05-01 09:00:00")).status, 201);
  EXPECT_EQ(alice->post("api/Activity/", activity("2024-05-01 09:00:00")).status, 400);
  // The owner may change and delete it.
  EXPECT_EQ(alice->patch(rel, {{"title", "plan"}}).json()["title"], "plan");
  EXPECT_EQ(alice->del(rel).status, 204);
  EXPECT_EQ(count("SELECT count(*) FROM activities_activity"), 1);
}

TEST_F(TeamProtocolTest, BulkPostsStoreAllOrNothingPerUser) {
  add_user("alice");
  auto c = logged_in("alice");
  ASSERT_EQ(c->post("api/Activity/", activity("2024-05-01 09:01:00")).status, 201);
  Json list = Json::array({activity("2024-05-01 09:00:00"), activity("2024-05-01 09:01:00"),
                           activity("2024-05-01 09:02:00")});
  auto refused = c->post("api/Activity/bulk/", list);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.json().size(), 3u);
  EXPECT_TRUE(refused.json()[0].empty());
  EXPECT_TRUE(refused.json()[1].contains("start_time"));
  EXPECT_EQ(count("SELECT count(*) FROM activities_activity"), 1);

  list.erase(1);
  auto stored = c->post("api/Activity/bulk/", list);
  EXPECT_EQ(stored.status, 201);
  EXPECT_EQ(stored.json().size(), 2u);
  EXPECT_EQ(c->post("api/Activity/bulk/", Json::array()).body, "[]");
  // Two elements with the same start: nothing of the list is stored.
  auto twice =
      c->post("api/Activity/bulk/",
              Json::array({activity("2024-05-01 10:00:00"), activity("2024-05-01 10:00:00")}));
  EXPECT_EQ(twice.status, 500);
  EXPECT_EQ(count("SELECT count(*) FROM activities_activity"), 3);
}

TEST_F(TeamProtocolTest, AudioRecordsTakeTheLongestWindowOfTheirOwnUser) {
  add_user("alice");
  add_user("bob");
  auto alice = logged_in("alice");
  auto bob = logged_in("bob");
  ASSERT_EQ(
      alice->post("api/Activity/", activity("2024-05-01 10:01:00", "alice's call", 300)).status,
      201);
  ASSERT_EQ(bob->post("api/Activity/", activity("2024-05-01 10:02:00", "bob's call", 600)).status,
            201);
  Json audio = {{"start_time", "2024-05-01 10:00:00.000000+0900"},
                {"end_time", "2024-05-01 10:30:00.000000+0900"},
                {"duration", 1800},
                {"start_app", "zoom"},
                {"start_title", "meeting"}};
  auto r = alice->post("api/AudioActivity/CreateActivity/", audio);
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.json()["longest_title"], "alice's call");
  auto list = bob->post("api/AudioActivity/CreateActivity/bulk/", Json::array({audio}));
  ASSERT_EQ(list.status, 201) << list.body;
  EXPECT_EQ(list.json()[0]["longest_title"], "bob's call");
}

TEST_F(TeamProtocolTest, AudioSettingsArePerUser) {
  add_user("alice");
  add_user("bob");
  auto alice = logged_in("alice");
  auto bob = logged_in("bob");
  const std::string rel = "api/Activity/DaemonSettings/1/?file=audio&process_id=42";
  EXPECT_EQ(alice->get(rel).json()["Poll_time"], 0.2);
  auto changed = bob->patch(rel, {{"Poll_time", 0.5}, {"RETRY_INTERVAL", 20}});
  ASSERT_EQ(changed.status, 200) << changed.body;
  EXPECT_EQ(bob->get(rel).json()["RETRY_INTERVAL"], 20);
  EXPECT_EQ(alice->get(rel).json()["RETRY_INTERVAL"], 50);
  EXPECT_EQ(bob->patch(rel, {{"Unknown_key", 1}}).status, 400);
}

}  // namespace
}  // namespace vk::testing

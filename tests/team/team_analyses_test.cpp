// The analyses answer the same on the collecting server (one user's rows on
// PostgreSQL) as on the desktop program (SQLite): the same records are
// posted to both, and every query of the table must get the same status and
// the same body.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/api_test_support.h"
#include "team/accounts.h"
#include "team/schema.h"
#include "team/team_rig.h"
#include "team/user_rows.h"

namespace vk::testing {
namespace {

Json window(const std::string& start, std::int64_t duration, const std::string& title,
            const std::string& app = "editor", double dx = 0, double dy = 0,
            std::int64_t strokes = 0, std::int64_t scrolls = 0) {
  return {{"start_time", start}, {"duration", duration}, {"distance_x", dx}, {"distance_y", dy},
          {"strokes", strokes},  {"scrolls", scrolls},   {"app", app},       {"title", title}};
}

Json audio(const std::string& start, const std::string& end, std::int64_t duration,
           std::int64_t selected, std::int64_t show_policy) {
  return {{"start_time", start},       {"end_time", end},          {"duration", duration},
          {"start_app", "zoom"},       {"start_title", "standup"}, {"selected", selected},
          {"show_policy", show_policy}};
}

// Records of the SQLite analysis tests' cases together: hour boundaries,
// midnight, a fraction of a second, a record of 0 seconds, a blank period,
// calls under each stored policy and label, weeks, months and a leap day.
Json windows() {
  return Json::array({
      window("2024-01-31 23:59:00", 120, "january", "editor", 1, 1, 1, 1),
      window("2024-02-29 10:00:00", 60, "leap"),
      window("2024-04-30 23:50:00", 1800, "late"),
      window("2024-05-01 09:50:00", 1200, "report", "editor", 3, 4, 12, 2),
      window("2024-05-01 10:00:00", 3660, "inbox", "mailer", 0.5, 0, 5, 0),
      window("2024-05-01 10:59:30.5", 90, "a", "editor", 3, 4, 10, 1),
      window("2024-05-01 12:00:00", 0, "zero"),
      window("2024-05-01 12:10:00", 600, "blank", "blank"),
      window("2024-05-01 13:00:00", 600, "report", "editor", 1, 2, 3, 4),
      window("2024-05-01 23:50:00", 1800, "night", "browser"),
      window("2024-05-05 10:00:00", 600, "sunday"),
      window("2024-05-08 10:00:00", 600, "wednesday", "browser"),
  });
}

Json calls() {
  return Json::array({
      audio("2024-05-01 10:02:00.000000+0900", "2024-05-01 10:05:00.000000+0900", 180, 0, 0),
      audio("2024-05-01 13:02:00.000000+0900", "2024-05-01 13:03:00.000000+0900", 60, 1, 1),
      audio("2024-05-01 09:45:00.000000+0900", "2024-05-01 09:52:00.000000+0900", 420, 2, 2),
      audio("2024-05-01 15:00:00.000000+0900", "2024-05-01 15:10:00.000000+0900", 600, 0, 0),
  });
}

// Paging links name each server's own address: compare their queries.
std::string comparable(const std::string& body) {
  auto j = Json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return body;
  for (const char* link : {"next", "previous"}) {
    if (j.contains(link) && j[link].is_string()) {
      Json pairs = Json::array();
      for (const auto& [k, v] : sorted_query(j[link].get<std::string>())) pairs.push_back({k, v});
      j[link] = pairs;
    }
  }
  return j.dump();
}

class TeamAnalysesTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    team::init_crypto();
    db_ = std::make_unique<FreshDatabase>();
    auto c = db_->connect();
    team::migrate_schema(c);
    team::add_user(c, "alice", "pw-Secret-42");
    team::add_user(c, "bob", "pw-Secret-42");
    team::TeamConfig config;
    config.port = 0;
    config.database = db_->conninfo();
    config.secure_cookies = false;
    config.threads = 2;
    team_ = std::make_unique<team::TeamServer>(config);
    team_->start();
    alice_ = std::make_unique<TeamClient>(team_->port());
    ASSERT_EQ(alice_->login("alice", "pw-Secret-42"), 200);
    bob_ = std::make_unique<TeamClient>(team_->port());
    ASSERT_EQ(bob_->login("bob", "pw-Secret-42"), 200);
  }
  void TearDown() override {
    team_->stop();
    team_.reset();
    db_.reset();
    ApiTest::TearDown();
  }

  // The same records on both servers; bob gets records of his own at the
  // same times, which alice's answers must not show.
  void seed() {
    ASSERT_EQ(post_json("/api/Activity/bulk/", windows()).status, 201);
    ASSERT_EQ(post_json("/api/AudioActivity/CreateActivity/bulk/", calls()).status, 201);
    auto w = alice_->post("api/Activity/bulk/", windows());
    ASSERT_EQ(w.status, 201) << w.body;
    auto a = alice_->post("api/AudioActivity/CreateActivity/bulk/", calls());
    ASSERT_EQ(a.status, 201) << a.body;
    Json others = Json::array();
    for (Json r : windows()) {
      r["title"] = "bob's";
      r["duration"] = 7;
      others.push_back(r);
    }
    ASSERT_EQ(bob_->post("api/Activity/bulk/", others).status, 201);
  }

  std::unique_ptr<FreshDatabase> db_;
  std::unique_ptr<team::TeamServer> team_;
  std::unique_ptr<TeamClient> alice_;
  std::unique_ptr<TeamClient> bob_;
};

TEST_F(TeamAnalysesTest, EveryAnalysisAnswersAsOnTheDesktop) {
  seed();
  const std::string day = "start=2024-05-01%2000:00:00.000000&end=2024-05-02%2000:00:00.000000";
  const std::string late = "start=2024-04-30%2023:50:00.0&end=2024-05-01%2010:00:00.0";
  const std::string week = "start=2024-05-05%2000:00:00.000000&end=2024-05-12%2000:00:00.000000";
  const std::string all = "start=2024-01-01%2000:00:00.0&end=2025-01-01%2000:00:00.0";
  const std::vector<std::string> queries = {
      "api/Activity/time_period/?" + day,
      "api/Activity/time_period/?" + late,
      "api/Activity/time_period/?" + all,
      "api/Activity/time_period/?start=2024-05-01",
      "api/Activity/paginated_event/?" + all,
      "api/Activity/paginated_event/?" + all + "&page_size=3&page=2",
      "api/Activity/paginated_event/?" + all + "&page_size=5&page=last",
      "api/Activity/paginated_event/?" + all + "&page=9",
      "api/Activity/total_event_time_by_hour/?" + day,
      "api/Activity/total_event_time_by_hour/?" + late,
      "api/Activity/total_event_time_by_hour/?" + all,
      "api/Activity/total_event_time_for_periodical/?kind_of_period=day&" + day,
      "api/Activity/total_event_time_for_periodical/?kind_of_period=day&kind_of_value=strokes&" +
          day,
      "api/Activity/total_event_time_for_periodical/?kind_of_period=day&kind_of_value=distance&" +
          day + "&show_policy=1",
      "api/Activity/total_event_time_for_periodical/?kind_of_period=week&" + week,
      "api/Activity/total_event_time_for_periodical/?kind_of_period=MONTH&"
      "start=2024-05-01%2000:00:00.0&end=2024-06-01%2000:00:00.0&show_policy=3",
      "api/Activity/total_event_time_for_periodical/?kind_of_period=month&"
      "start=2024-02-01%2000:00:00.0&end=2024-03-01%2000:00:00.0",
      "api/Activity/total_event_time_for_periodical/?kind_of_period=year&" + all + "&show_policy=2",
      "api/Activity/total_event_time_for_periodical/?kind_of_period=week",
      "api/Activity/merged_event/",
      "api/Activity/merged_event/?" + day,
      "api/Activity/merged_event/?" + day + "&show_policy=1",
      "api/Activity/merged_event/?" + day + "&show_policy=2",
      "api/Activity/merged_event/?" + day + "&show_policy=3",
      "api/Activity/merged_event/?" + all + "&show_policy=3&merged_item=app&sorted_by=duration",
      "api/Activity/merged_event/?" + all + "&show_policy=1&merged_item=Title",
      "api/Activity/merged_event/?" + day + "&sorted_by=time&show_policy=1",
      "api/Activity/merged_event/?" + all + "&pagination=true&page_size=4&page=2",
      "api/Activity/merged_event/?start=yesterday",
      "api/Activity/merged_event/?show_policy=x",
  };
  for (const auto& q : queries) {
    auto desktop = get("/" + q);
    auto team = alice_->get(q);
    EXPECT_EQ(team.status, desktop.status) << q;
    if (desktop.status == 200) {
      EXPECT_EQ(comparable(team.body), comparable(desktop.body)) << q;
    }
  }
}

TEST_F(TeamAnalysesTest, StoredRecordsReadBackAsOnTheDesktop) {
  seed();
  auto desktop = get("/api/Activity/");
  auto team = alice_->get("api/Activity/");
  EXPECT_EQ(team.body, desktop.body);
  auto desktop_call =
      post_json("/api/AudioActivity/CreateActivity/",
                audio("2024-05-01 11:00:00.5+0900", "2024-05-01 11:30:00.000000+0900", 1800, 0, 0));
  auto team_call = alice_->post(
      "api/AudioActivity/CreateActivity/",
      audio("2024-05-01 11:00:00.5+0900", "2024-05-01 11:30:00.000000+0900", 1800, 0, 0));
  EXPECT_EQ(team_call.status, desktop_call.status);
  Json d = desktop_call.json(), t = team_call.json();
  d.erase("id");
  t.erase("id");
  EXPECT_EQ(t, d);
}

// The seam itself: each read of the interface answers the same from both
// stores, over ranges that cut records, open bounds and empty stretches.
TEST_F(TeamAnalysesTest, BothStoresAnswerEveryReadAlike) {
  seed();
  auto sqlite = open_db();
  activities::SqliteActivityStore desktop(sqlite);
  auto pg = db_->connect();
  team::UserRows team(pg, pg.exec("SELECT id FROM vk_user WHERE name = 'alice'").int64(0, 0));

  auto utc = [](const std::string& text) { return *parse_iso_input(text); };
  const std::vector<std::pair<std::optional<Instant>, std::optional<Instant>>> bounds = {
      {std::nullopt, std::nullopt},
      {utc("2024-05-01T00:00:00+09:00"), utc("2024-05-02T00:00:00+09:00")},
      {utc("2024-05-01T10:00:00+09:00"), std::nullopt},
      {std::nullopt, utc("2024-05-01T10:59:30.5+09:00")},
      {utc("2030-01-01T00:00:00Z"), utc("2031-01-01T00:00:00Z")},
  };
  auto same_records = [](const std::vector<activities::ActivityRecord>& a,
                         const std::vector<activities::ActivityRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].start_time != b[i].start_time || a[i].duration != b[i].duration ||
          a[i].distance_x != b[i].distance_x || a[i].distance_y != b[i].distance_y ||
          a[i].strokes != b[i].strokes || a[i].scrolls != b[i].scrolls || a[i].app != b[i].app ||
          a[i].title != b[i].title) {
        return false;
      }
    }
    return true;
  };
  auto sorted = [](std::vector<activities::StartAndDuration> v) {
    std::vector<std::pair<Instant, std::int64_t>> out;
    for (const auto& r : v) out.emplace_back(r.start, r.duration);
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const auto& [start, end] : bounds) {
    for (activities::RecordMembers m :
         {activities::RecordMembers{}, activities::RecordMembers{.app = true, .title = false},
          activities::RecordMembers{.app = false, .title = false}}) {
      EXPECT_TRUE(
          same_records(team.window_records(start, end, m), desktop.window_records(start, end, m)));
      auto a = team.audio_records(start, end, m);
      auto b = desktop.audio_records(start, end, m);
      EXPECT_TRUE(same_records(a.records, b.records));
      EXPECT_EQ(a.policies, b.policies);
    }
    if (!start || !end) continue;
    const TimeRange range{*start, *end};
    auto pair_of = [](const std::optional<activities::AppTitle>& p) {
      return p ? p->app + "|" + p->title : std::string("none");
    };
    EXPECT_EQ(pair_of(team.longest_window_pair(range)),
              pair_of(desktop.longest_window_pair(range)));
    for (int offset : {0, 9 * 3600, -5 * 3600 - 1800}) {
      auto x = team.window_seconds_by_start_hour(range, std::chrono::seconds(offset));
      auto y = desktop.window_seconds_by_start_hour(range, std::chrono::seconds(offset));
      std::sort(x.begin(), x.end());
      std::sort(y.begin(), y.end());
      EXPECT_EQ(x, y) << offset;
      EXPECT_EQ(
          sorted(team.window_starts_reaching_hour(*start, *end, std::chrono::seconds(offset))),
          sorted(desktop.window_starts_reaching_hour(*start, *end, std::chrono::seconds(offset))));
    }
    EXPECT_EQ(sorted(team.window_starts(range)), sorted(desktop.window_starts(range)));
    EXPECT_EQ(sorted(team.window_starts_reaching_hour(*start, *end, std::nullopt)),
              sorted(desktop.window_starts_reaching_hour(*start, *end, std::nullopt)));
  }
  EXPECT_EQ(team.max_window_duration(), desktop.max_window_duration());
}

}  // namespace
}  // namespace vk::testing

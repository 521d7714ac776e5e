// The plain views of window activity over a range (time_period,
// paginated_event, total_event_time_by_hour) and the extent of the tables
// (activity_db_info).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "backend/api_test_support.h"
#include "rest/url.h"

namespace vk::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ActivityQueriesTest : public ApiTest {
 protected:
  // `path` with the range (query form, display zone) and further parameters.
  static std::string ranged(const std::string& path, const std::string& start,
                            const std::string& end, const std::string& more = "") {
    return path + "?start=" + rest::quote_plus(start) + "&end=" + rest::quote_plus(end) +
           (more.empty() ? "" : "&" + more);
  }
  Json time_period(const std::string& start, const std::string& end) {
    Reply r = get(ranged("/api/Activity/time_period/", start, end));
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json();
  }
  static std::vector<std::string> starts(const Json& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r["start_time"]);
    return out;
  }
  // Inserts `n` records, one a minute from 2024-05-01 09:00 (display zone).
  void insert_minutes(int n) {
    auto c = open_db();
    db::Transaction tx(c);
    auto st = c.prepare(
        "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes, "
        "scrolls, app, title) VALUES (datetime('2024-05-01 00:00:00', ?1 || ' minutes'), 60, 0, "
        "0, 0, 0, 'editor', 'work')");
    for (int i = 0; i < n; ++i) {
      st.reset();
      st.bind(1, i);
      st.run();
    }
    tx.commit();
  }
  void insert_audio(const std::string& start_utc, const std::string& end_utc) {
    auto c = open_db();
    auto st = c.prepare(
        "INSERT INTO activities_audioactivity (start_time, end_time, duration, start_app, "
        "start_title, selected, show_policy) VALUES (?, ?, 60, 'call', 'meeting', 0, 0)");
    st.bind_all(start_utc, end_utc);
    st.run();
  }
};

// --- time_period --------------------------------------------------------

TEST_F(ActivityQueriesTest, TimePeriodAnswersRecordsStartingInsideTheRangeInStartOrder) {
  insert_activities({
      {.start = "2024-05-01 17:00:00"},  // the end itself
      {.start = "2024-05-01 11:00:00"},
      {.start = "2024-05-01 08:59:59.999999", .duration = 7200},  // reaches in, began before
      {.start = "2024-05-01 09:00:00"},                           // the start itself
      {.start = "2024-05-01 12:00:00", .title = "blank"},
      {.start = "2024-05-01 10:00:00.5"},
      {.start = "2024-05-01 17:00:00.000001"},
      {.start = "2024-05-01 12:30:00", .title = "Blank"},
  });
  Json records = time_period("2024-05-01 09:00:00.000000", "2024-05-01 17:00:00.0");
  EXPECT_THAT(starts(records),
              ElementsAre("2024-05-01T09:00:00+09:00", "2024-05-01T10:00:00.500000+09:00",
                          "2024-05-01T11:00:00+09:00", "2024-05-01T12:30:00+09:00",
                          "2024-05-01T17:00:00+09:00"));
  EXPECT_EQ(dump_compact(records[0]),
            R"({"start_time":"2024-05-01T09:00:00+09:00","duration":60,"distance_x":0.0,)"
            R"("distance_y":0.0,"strokes":0,"scrolls":0,"app":"editor","title":"work"})");
}

TEST_F(ActivityQueriesTest, TimePeriodOfAnEmptyRangeIsAnEmptyArray) {
  insert_activity({.start = "2024-05-01 09:00:00"});
  EXPECT_EQ(
      get(ranged("/api/Activity/time_period/", "2024-05-02 00:00:00.0", "2024-05-03 00:00:00.0"))
          .body,
      "[]");
}

TEST_F(ActivityQueriesTest, MissingOrMalformedRangeFailsWithTheErrorPage) {
  const std::vector<std::string> queries = {
      "",
      "?start=2024-05-01+00:00:00.0",
      "?end=2024-05-01+00:00:00.0",
      "?start=2024-05-01&end=2024-05-02",
      "?start=2024-05-01+00:00:00&end=2024-05-02+00:00:00",
      "?start=2024-05-01T00:00:00.0&end=2024-05-02T00:00:00.0",
      "?start=2024-05-01+00:00:00.0000000&end=2024-05-02+00:00:00.0",
      "?start=2024-05-01+00:00:00.0%2B09:00&end=2024-05-02+00:00:00.0",
      "?start=2024-05-01+00:00:00.0&end=",
      "?start=2024-05-01+00:00:00.&end=2024-05-02+00:00:00.0",
  };
  for (const std::string path : {"time_period", "paginated_event", "total_event_time_by_hour"}) {
    for (const auto& q : queries) {
      SCOPED_TRACE(path + q);
      Reply r = get("/api/Activity/" + path + "/" + q);
      EXPECT_EQ(r.status, 500);
      EXPECT_FALSE(r.is_json()) << r.body;
    }
  }
}

// --- paginated_event ----------------------------------------------------

TEST_F(ActivityQueriesTest, PagesCutTheRangeAndLinkToTheirNeighbours) {
  insert_minutes(45);
  const std::string path = "/api/Activity/paginated_event/";
  const std::string first = ranged(path, "2024-05-01 00:00:00.0", "2024-05-02 00:00:00.0");
  auto expect_link = [&](const Json& link, std::optional<int> page) {
    ASSERT_TRUE(link.is_string()) << link.dump();
    EXPECT_EQ(without_query(link.get<std::string>()), url(path));
    HeaderList params = {{"end", "2024-05-02 00:00:00.0"}, {"start", "2024-05-01 00:00:00.0"}};
    if (page) params.emplace_back("page", std::to_string(*page));
    std::sort(params.begin(), params.end());
    EXPECT_EQ(sorted_query(link.get<std::string>()), params);
  };

  Reply r1 = get(first);
  ASSERT_EQ(r1.status, 200) << r1.body;
  Json p1 = r1.json();
  std::vector<std::string> names;
  for (const auto& [k, v] : p1.items()) names.push_back(k);
  EXPECT_THAT(names, ElementsAre("current", "count", "final", "next", "previous", "results"));
  EXPECT_EQ(p1["current"], 1);
  EXPECT_EQ(p1["count"], 45);
  EXPECT_EQ(p1["final"], 3);
  expect_link(p1["next"], 2);
  EXPECT_TRUE(p1["previous"].is_null());
  ASSERT_EQ(p1["results"].size(), 20u);
  EXPECT_EQ(p1["results"][0]["start_time"], "2024-05-01T09:00:00+09:00");

  Json p2 = get(first + "&page=2").json();
  EXPECT_EQ(p2["current"], 2);
  expect_link(p2["next"], 3);
  expect_link(p2["previous"], std::nullopt);
  EXPECT_EQ(p2["results"][0]["start_time"], "2024-05-01T09:20:00+09:00");

  for (const std::string page : {"3", "last"}) {
    SCOPED_TRACE(page);
    Json p3 = get(first + "&page=" + page).json();
    EXPECT_EQ(p3["current"], 3);
    EXPECT_TRUE(p3["next"].is_null());
    expect_link(p3["previous"], 2);
    ASSERT_EQ(p3["results"].size(), 5u);
    EXPECT_EQ(p3["results"][4]["start_time"], "2024-05-01T09:44:00+09:00");
  }
}

TEST_F(ActivityQueriesTest, PageSizeIsCappedAndIgnoredWhenNotAPositiveWholeNumber) {
  insert_minutes(45);
  const std::string first =
      ranged("/api/Activity/paginated_event/", "2024-05-01 00:00:00.0", "2024-05-02 00:00:00.0");
  const std::vector<std::pair<std::string, int>> cases = {
      {"page_size=10", 5}, {"page_size=45", 1}, {"page_size=44", 2},  {"page_size=5000", 1},
      {"page_size=0", 3},  {"page_size=-5", 3}, {"page_size=abc", 3}, {"page_size=2.5", 3},
  };
  for (const auto& [param, final_page] : cases) {
    SCOPED_TRACE(param);
    Json page = get(first + "&" + param).json();
    EXPECT_EQ(page["final"], final_page);
    EXPECT_EQ(page["count"], 45);
  }
  Json kept = get(first + "&page_size=10&page=2").json();
  EXPECT_EQ(sorted_query(kept["next"].get<std::string>()),
            (HeaderList{{"end", "2024-05-02 00:00:00.0"},
                        {"page", "3"},
                        {"page_size", "10"},
                        {"start", "2024-05-01 00:00:00.0"}}));
}

TEST_F(ActivityQueriesTest, PageOutsideThePagesAnswersNotFound) {
  insert_minutes(45);
  const std::string first =
      ranged("/api/Activity/paginated_event/", "2024-05-01 00:00:00.0", "2024-05-02 00:00:00.0");
  for (const std::string page : {"0", "-1", "4", "x", "1.5", ""}) {
    SCOPED_TRACE(page);
    Reply r = get(first + "&page=" + page);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.json().contains("detail")) << r.body;
  }
}

TEST_F(ActivityQueriesTest, RangeWithoutRecordsIsOneEmptyPage) {
  Reply r = get(
      ranged("/api/Activity/paginated_event/", "2024-05-01 00:00:00.0", "2024-05-02 00:00:00.0"));
  EXPECT_EQ(r.body,
            R"({"current":1,"count":0,"final":1,"next":null,"previous":null,"results":[]})");
}

// --- total_event_time_by_hour -----------------------------------------------

TEST_F(ActivityQueriesTest, HourTotalsFollowTheFirstHourBoundaryOfEachRecord) {
  struct Case {
    std::string name;
    std::vector<ActivityRow> rows;
    std::string start, end;
    std::map<int, std::int64_t> expected;  // hours not named hold 0
  };
  const std::string day = "2024-05-01 00:00:00.0", day_end = "2024-05-01 23:59:59.999999";
  const std::vector<Case> cases = {
      {"crosses one boundary",
       {{.start = "2024-05-01 09:50:00", .duration = 1200}},
       day,
       day_end,
       {{9, 600}, {10, 600}}},
      {"starts on the hour",
       {{.start = "2024-05-01 10:00:00", .duration = 3660}},
       day,
       day_end,
       {{10, 3600}, {11, 60}}},
      {"ends on the hour",
       {{.start = "2024-05-01 10:00:00", .duration = 3600}},
       day,
       day_end,
       {{10, 3600}}},
      {"only the first boundary moves seconds",
       {{.start = "2024-05-01 09:30:00", .duration = 7200}},
       day,
       day_end,
       {{9, 1800}, {10, 5400}}},
      {"fraction of the first second is dropped",
       {{.start = "2024-05-01 09:59:59.5", .duration = 10}},
       day,
       day_end,
       {{10, 10}}},
      {"zero seconds and blank periods add nothing",
       {{.start = "2024-05-01 10:00:00", .duration = 0},
        {.start = "2024-05-01 11:30:00", .duration = 3600, .title = "blank"}},
       day,
       day_end,
       {}},
      {"no records", {}, day, day_end, {}},
      {"same hour of two days adds up",
       {{.start = "2024-05-01 09:10:00", .duration = 600},
        {.start = "2024-05-02 09:20:00", .duration = 300}},
       day,
       "2024-05-02 23:59:59.999999",
       {{9, 900}}},
      {"record from the day before adds after midnight",
       {{.start = "2024-04-30 23:50:00", .duration = 1200}},
       day,
       day_end,
       {{0, 600}}},
      {"record into the next day keeps its own hour and adds to midnight",
       {{.start = "2024-05-01 23:50:00", .duration = 1200}},
       day,
       day_end,
       {{23, 1200}, {0, 600}}},
      {"record begun before the range turns a bucket negative",
       {{.start = "2024-05-01 09:50:00", .duration = 1200}},
       "2024-05-01 10:00:00.0",
       day_end,
       {{9, -600}, {10, 600}}},
      {"records ended before the range add nothing",
       {{.start = "2024-05-01 08:50:00", .duration = 1200},
        {.start = "2024-04-20 08:30:00", .duration = 5 * 86400}},
       "2024-05-01 10:00:00.0",
       day_end,
       {}},
      {"records outside the range add nothing",
       {{.start = "2024-05-02 09:00:00", .duration = 600},
        {.start = "2024-04-30 09:00:00", .duration = 600}},
       day,
       day_end,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_db().exec("DELETE FROM activities_activity");
    for (const auto& row : c.rows) insert_activity(row);
    Reply r = get(ranged("/api/Activity/total_event_time_by_hour/", c.start, c.end));
    ASSERT_EQ(r.status, 200) << r.body;
    Json expected = Json::array();
    for (int h = 0; h < 24; ++h) {
      auto it = c.expected.find(h);
      expected.push_back({{"hour", (h < 10 ? "0" : "") + std::to_string(h)},
                          {"duration", it == c.expected.end() ? 0 : it->second}});
    }
    EXPECT_EQ(r.body, dump_compact(expected));
  }
}

// --- activity_db_info ---------------------------------------------------

TEST_F(ActivityQueriesTest, DbInfoOfEmptyTablesHasNoTimes) {
  for (const std::string q : {"", "?table=AUDIO"}) {
    EXPECT_EQ(get("/api/Activity/activity_db_info/1/" + q).body,
              R"({"startTime":"","endTime":"","count":0})")
        << q;
  }
}

TEST_F(ActivityQueriesTest, DbInfoReportsTheFirstAndLastStartOfTheWholeTable) {
  insert_activities({{.start = "2024-05-02 12:00:00"},
                     {.start = "2024-05-03 18:00:00", .duration = 7200, .title = "blank"},
                     {.start = "2024-05-01 09:00:00.5"}});
  for (const std::string pk : {"1", "anything", "x.y"}) {
    EXPECT_EQ(get("/api/Activity/activity_db_info/" + pk + "/").body,
              R"({"startTime":"2024-05-01 09:00:00","endTime":"2024-05-03 18:00:00","count":3})")
        << pk;
  }
  EXPECT_EQ(get("/api/Activity/activity_db_info/").status, 404);
}

TEST_F(ActivityQueriesTest, DbInfoReportsTheAudioTableWhenAsked) {
  insert_activity({.start = "2024-05-01 09:00:00"});
  insert_audio("2024-06-01 01:00:00", "2024-06-01 01:01:00");
  insert_audio("2024-06-02 02:00:00.250000", "2024-06-02 02:01:00");
  const std::string audio =
      R"({"startTime":"2024-06-01 10:00:00","endTime":"2024-06-02 11:00:00","count":2})";
  const std::string window =
      R"({"startTime":"2024-05-01 09:00:00","endTime":"2024-05-01 09:00:00","count":1})";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"?table=AUDIO", audio},   {"?table=audio", audio}, {"?table=Audio", audio},
      {"?table=window", window}, {"?table=", window},     {"", window},
  };
  for (const auto& [q, body] : cases) {
    EXPECT_EQ(get("/api/Activity/activity_db_info/x/" + q).body, body) << q;
  }
}

}  // namespace
}  // namespace vk::testing

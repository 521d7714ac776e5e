// Activity seen through perspectives: categorized_event, the two sorting
// endpoints, periodical_categories and working_time_chart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/api_test_support.h"
#include "common/datetime.h"
#include "rest/url.h"

namespace vk::testing {
namespace {

using ::testing::ElementsAre;

class CategorizedTest : public ApiTest {
 protected:
  std::int64_t exec_insert(const std::string& sql) {
    auto c = open_db();
    c.exec(sql);
    return c.last_insert_rowid();
  }
  std::int64_t perspective(const std::string& model = "") {
    return exec_insert(
        "INSERT INTO activities_perspective (name, color, use_def_color, categorize_model) "
        "VALUES ('p', '#000', 1, " +
        (model.empty() ? std::string("NULL") : "'" + model + "'") + ")");
  }
  std::int64_t category(std::int64_t p, const std::string& name, const std::string& color) {
    return exec_insert("INSERT INTO activities_category (name, color, perspective_id) VALUES ('" +
                       name + "', '" + color + "', " + std::to_string(p) + ")");
  }
  std::int64_t pair(std::int64_t c, const std::string& app, const std::string& title) {
    return exec_insert(
        "INSERT INTO activities_categorizedactivity (app, title, category_id) "
        "VALUES ('" +
        app + "', '" + title + "', " + std::to_string(c) + ")");
  }
  void keyword(std::int64_t c, const std::string& word) {
    exec_insert(
        "INSERT INTO activities_categorizedkeyword (word, positive, category_id) VALUES ('" + word +
        "', 1, " + std::to_string(c) + ")");
  }
  void insert_audio(const std::string& start, std::int64_t duration) {
    const Instant t = *parse_query_datetime(start + ".0");
    exec_insert(
        "INSERT INTO activities_audioactivity (start_time, end_time, duration, start_app, "
        "start_title, selected, show_policy) VALUES ('" +
        format_stored(t) + "', '" + format_stored(t + std::chrono::seconds(duration)) + "', " +
        std::to_string(duration) + ", 'call', 'meeting', 0, 0)");
  }
  Json ok(const std::string& target) {
    Reply r = get(target);
    EXPECT_EQ(r.status, 200) << target << "\n" << r.body.substr(0, 400);
    return r.json();
  }
  static std::string day(const std::string& date) {
    return "start=" + rest::quote_plus(date + " 00:00:00.000000") +
           "&end=" + rest::quote_plus(date + " 23:59:59.999999");
  }
  static std::vector<std::string> names(const Json& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups) out.push_back(g["categoryName"]);
    return out;
  }

  // Perspective with 開発 (keyword "code") and 会議 (pair zoom/定例), and a day
  // of records: code, zoom 定例, news (unmatched), code again.
  void rule_day() {
    p_ = perspective();
    dev_ = category(p_, "開発", "#111");
    meet_ = category(p_, "会議", "#222");
    keyword(dev_, "code");
    keyword(meet_, "code");  // never reached: 開発 has the lower id
    pair_ = pair(meet_, "zoom", "定例");
    insert_activities({{"2024-05-01 09:00:00", 600, "code review", "editor", 0, 0, 25, 1},
                       {"2024-05-01 09:10:00", 1200, "定例", "zoom"},
                       {"2024-05-01 09:30:00", 60, "news", "browser"},
                       {"2024-05-01 09:31:00", 120, "code", "editor", 3, 4, 5, 2}});
  }
  std::int64_t p_ = 0, dev_ = 0, meet_ = 0, pair_ = 0;
};

TEST_F(CategorizedTest, CategorizedEventsCarryColorInfo) {
  rule_day();
  Json records =
      ok("/api/Activity/categorized_event/?p_id=" + std::to_string(p_) + "&" + day("2024-05-01"));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1], Json::parse(R"({"start_time": "2024-05-01T09:10:00+09:00",
      "duration": 1200, "distance_x": 0.0, "distance_y": 0.0, "strokes": 0, "scrolls": 0,
      "app": "zoom", "title": "定例", "color_info": {"backgroundColor": "#222",
      "stringColor": "#d8469b", "categoryId": )" +
                                    std::to_string(meet_) + R"(, "eventId": )" +
                                    std::to_string(pair_) + R"(, "categoryName": "会議"}})"));
  EXPECT_EQ(records[2]["color_info"]["categoryName"], "undefined");

  // Merging, sorting and paging are the merged-event steps.
  Json merged = ok("/api/Activity/categorized_event/?p_id=" + std::to_string(p_) +
                   "&merged_item=title&sorted_by=duration&pagination=true&page_size=2");
  EXPECT_EQ(merged["count"], 4);
  EXPECT_TRUE(merged["results"][0]["start_time"].is_null());
  EXPECT_EQ(merged["results"][0]["title"], "定例");

  EXPECT_EQ(get("/api/Activity/categorized_event/").status, 500);
  EXPECT_EQ(get("/api/Activity/categorized_event/?p_id=999").status, 500);
}

TEST_F(CategorizedTest, SortsOutByCategories) {
  rule_day();
  insert_audio("2024-05-01 09:40:00", 60);
  const std::string base = "/api/Activity/sort_out_by_categories/?p_id=" + std::to_string(p_);
  Json groups = ok(base + "&" + day("2024-05-01"));
  EXPECT_THAT(names(groups), ElementsAre("開発", "会議", "undefined"));
  EXPECT_EQ(groups[0]["activities"].size(), 2u);
  EXPECT_EQ(groups[0]["stringColor"], "hsla(0,0%,100%,.7)");
  EXPECT_EQ(groups[1]["eventId"], pair_);
  EXPECT_TRUE(groups[2]["categoryId"].is_null());
  EXPECT_EQ(groups[0]["activities"][0]["start_time"], "2024-05-01T09:00:00+09:00");

  // The audio record joins the unmatched group; its summary adds only its duration.
  Json summed = ok(base + "&summarize=TRUE&show_policy=1&" + day("2024-05-01"));
  ASSERT_EQ(summed.size(), 3u);
  EXPECT_EQ(summed[0]["activities"], Json::parse(R"([{"start_time": null, "duration": 720,
      "distance_x": 3.0, "distance_y": 4.0, "strokes": 30, "scrolls": 3, "app": null,
      "title": null}])"));
  EXPECT_EQ(summed[2]["activities"][0]["duration"], 120);
  EXPECT_EQ(ok(base + "&summarize=1")[0]["activities"].size(), 2u);

  EXPECT_THAT(names(ok(base + "&c_id=" + std::to_string(meet_))), ElementsAre("会議"));
  EXPECT_TRUE(ok(base + "&" + day("2024-06-01")).empty());
  EXPECT_EQ(get(base + "&c_id=x").status, 500);
  EXPECT_EQ(get("/api/Activity/sort_out_by_categories/").status, 500);
}

TEST_F(CategorizedTest, PagesGroups) {
  const auto p = perspective();
  {
    auto c = open_db();
    db::Transaction tx(c);
    for (int i = 0; i < 45; ++i) {
      const std::string n = std::to_string(i);
      c.exec("INSERT INTO activities_category (name, color, perspective_id) VALUES ('c" + n +
             "', '#000', " + std::to_string(p) + ")");
      c.exec(
          "INSERT INTO activities_categorizedactivity (app, title, category_id) VALUES "
          "('app', 't" +
          n + "', " + std::to_string(c.last_insert_rowid()) + ")");
      c.exec(
          "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, "
          "strokes, scrolls, app, title) VALUES (datetime('2024-05-01 00:00:00', '" +
          n + " minutes'), 60, 0, 0, 0, 0, 'app', 't" + n + "')");
    }
    tx.commit();
  }
  Json page =
      ok("/api/Activity/sort_out_by_categories/?pagination=true&page=3&p_id=" + std::to_string(p));
  EXPECT_EQ(page["final"], 3);
  EXPECT_THAT(names(page["results"]), ElementsAre("c40", "c41", "c42", "c43", "c44"));
}

TEST_F(CategorizedTest, SortsOutByTwoPerspectives) {
  rule_day();
  const auto kinds = perspective("InputValueModel");
  const std::string base =
      "/api/Activity/sort_out_by_multi_categories/?p_id=" + std::to_string(p_) +
      "&sub_p_id=" + std::to_string(kinds);
  Json groups = ok(base + "&" + day("2024-05-01"));
  EXPECT_THAT(names(groups), ElementsAre("開発", "会議", "undefined"));
  EXPECT_FALSE(groups[0].contains("activities"));
  EXPECT_THAT(names(groups[0]["categories"]), ElementsAre("アウトプット", "インプット"));
  EXPECT_THAT(names(groups[1]["categories"]), ElementsAre("インプット"));
  Json summed = ok(base + "&summarize=true");
  EXPECT_EQ(summed[0]["categories"][0]["activities"][0]["strokes"], 25);
  EXPECT_EQ(summed[0]["categories"][1]["activities"][0]["duration"], 120);

  const std::string no_sub =
      "/api/Activity/sort_out_by_multi_categories/?p_id=" + std::to_string(p_);
  EXPECT_TRUE(ok(no_sub + "&" + day("2024-06-01")).empty());
  EXPECT_EQ(get(no_sub + "&" + day("2024-05-01")).status, 500);
}

TEST_F(CategorizedTest, PeriodicalCategories) {
  const std::string base = "/api/Activity/periodical_categories/?p_id=";
  const auto kinds = perspective("InputValueModel");
  Json empty = ok(base + std::to_string(kinds) + "&" + day("2024-05-01"));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_TRUE(empty[0]["name"].is_null());
  EXPECT_TRUE(empty[0]["backgroundColor"].is_null());
  EXPECT_EQ(empty[0]["data_array"].size(), 24u);

  insert_activities({{"2024-05-01 09:00:00", 5, "a", "editor", 0, 0, 1, 0},
                     {"2024-05-01 10:59:30", 90, "b", "editor", 0, 0, 40, 1},
                     {"2024-05-01 11:00:00", 600, "c", "editor", 0, 0, 2, 0}});
  Json groups = ok(base + std::to_string(kinds) + "&" + day("2024-05-01"));
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]["name"], "ザッピング");
  EXPECT_EQ(groups[0]["backgroundColor"], "#7fffff");
  EXPECT_EQ(groups[1]["name"], "アウトプット");
  EXPECT_EQ(groups[1]["data_array"][10]["value"], 30);
  EXPECT_EQ(groups[1]["data_array"][11]["value"], 60);

  // Strokes summed over the groups equal the totals of all activity.
  const std::string q = "&kind_of_period=DAY&kind_of_value=strokes&" + day("2024-05-01");
  Json by_group = ok(base + std::to_string(kinds) + q);
  Json total = ok("/api/Activity/total_event_time_for_periodical/?" + q.substr(1));
  for (size_t slot = 0; slot < 24; ++slot) {
    std::int64_t sum = 0;
    for (const auto& g : by_group) sum += g["data_array"][slot]["value"].get<std::int64_t>();
    EXPECT_EQ(sum, total[slot]["value"]) << slot;
  }
  EXPECT_EQ(get(base + std::to_string(kinds)).status, 500);  // no start
  EXPECT_EQ(get("/api/Activity/periodical_categories/?" + day("2024-05-01")).status, 500);
}

TEST_F(CategorizedTest, WorkingTimeChart) {
  const std::string base = "/api/Activity/working_time_chart/?" + day("2024-05-01");
  EXPECT_TRUE(ok(base).empty());
  insert_activities({{"2024-05-01 09:00:00", 600, "a"},
                     {"2024-05-01 09:13:00", 420, "b"},
                     {"2024-05-01 09:30:00", 60, "c"},
                     {"2024-05-01 09:41:00", 5, "d"}});
  auto spans = [](const Json& bars) {
    std::vector<std::string> out;
    for (const auto& b : bars) {
      out.push_back(b["start_time"].get<std::string>().substr(11, 8) + "-" +
                    b["end_time"].get<std::string>().substr(11, 8));
    }
    return out;
  };
  Json bars = ok(base);
  EXPECT_THAT(spans(bars),
              ElementsAre("09:00:00-09:20:00", "09:30:00-09:31:00", "09:41:00-09:41:05"));
  EXPECT_EQ(bars[0], Json::parse(R"({"title": "", "color": "",
      "start_time": "2024-05-01T09:00:00+09:00", "end_time": "2024-05-01T09:20:00+09:00"})"));
  EXPECT_EQ(ok(base + "&p_id=0").size(), 3u);

  // A call filling the pause joins the stretches when it shows.
  insert_audio("2024-05-01 09:31:00", 600);
  EXPECT_THAT(spans(ok(base + "&show_policy=1")),
              ElementsAre("09:00:00-09:20:00", "09:30:00-09:41:05"));
  EXPECT_EQ(ok(base + "&show_policy=0").size(), 3u);

  const auto kinds = perspective("InputValueModel");
  Json detailed = ok(base + "&show_policy=1&p_id=" + std::to_string(kinds));
  ASSERT_EQ(detailed.size(), 5u);
  EXPECT_EQ(detailed[3]["title"], "audio_stream:call:meeting");
  EXPECT_EQ(detailed[3]["color"], "#ffd700");
  EXPECT_EQ(detailed[4]["title"], "editor:d");
  EXPECT_EQ(detailed[4]["color"], "#7fffff");

  EXPECT_EQ(get("/api/Activity/working_time_chart/").status, 500);
  EXPECT_EQ(get(base + "&p_id=999").status, 500);
  EXPECT_EQ(get(base + "&p_id=x").status, 500);
}

TEST_F(CategorizedTest, StretchesSplitOnlyAfterMoreThanThreeMinutes) {
  insert_activities({{"2024-05-01 09:00:00", 600, "a"}, {"2024-05-01 09:13:00.5", 420, "b"}});
  EXPECT_EQ(ok("/api/Activity/working_time_chart/?" + day("2024-05-01")).size(), 2u);
}

TEST_F(CategorizedTest, ClassifierPerspectiveUsesTheActivePredictor) {
  const auto p = perspective("AIPerspectiveModel");
  const auto docs = category(p, "資料", "#0a0");
  const auto chat = category(p, "連絡", "#00a");
  for (int i = 0; i < 8; ++i) {
    pair(docs, "editor", "報告書 draft " + std::to_string(i));
    pair(chat, "messenger", "チャット channel " + std::to_string(i));
  }
  insert_activities({{"2024-05-01 09:00:00", 60, "報告書 draft final", "editor"}});
  const std::string ps = std::to_string(p);

  Reply trained = post_json(
      "/api/AI/create_activity_predictor/?p_id=" + ps + "&data_source=CategorizedActivity",
      Json::object());
  ASSERT_EQ(trained.status, 201) << trained.body;
  const std::string id = std::to_string(trained.json()["id"].get<std::int64_t>());
  EXPECT_EQ(trained.json()["using"], false);

  const std::string events = "/api/Activity/categorized_event/?p_id=" + ps;
  EXPECT_EQ(ok(events)[0]["color_info"]["categoryName"], "undefined");  // none in use yet

  Reply activated = put_json("/api/AI/activate_predictor/" + id + "/?p_id=" + ps, Json::object());
  ASSERT_EQ(activated.status, 200) << activated.body;
  EXPECT_EQ(activated.json()[0]["using"], true);
  Json info = ok(events)[0]["color_info"];
  EXPECT_EQ(info["categoryId"], docs);
  EXPECT_EQ(info["fontWeight"], "normal");
  EXPECT_TRUE(info["possibility"].get<std::string>().ends_with("%"));

  EXPECT_EQ(del("/api/AI/destroy_activity_predictor/" + id + "/").status, 423);
  Reply deleted = del("/api/AI/destroy_activity_predictor/" + id + "/?p_id=" + ps);
  ASSERT_EQ(deleted.status, 200) << deleted.body;
  EXPECT_TRUE(deleted.json().empty());
  EXPECT_EQ(ok(events)[0]["color_info"]["categoryName"], "undefined");
  EXPECT_TRUE(ok("/api/AI/activity_predictors/").empty());
}

TEST_F(CategorizedTest, KeywordCandidatesFromRegisteredPairs) {
  const auto c = category(perspective(), "資料", "#0a0");
  pair(c, "editor", "報告書 2024");
  pair(c, "editor", "報告書 (下書き)");
  pair(c, "viewer", "議事録");
  keyword(c, "viewer");
  Json words = ok("/api/user_def/candidate_words/?category_id=" + std::to_string(c));
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0], Json::parse(R"({"word": "editor", "count": 2})"));
  EXPECT_EQ(words[1], Json::parse(R"({"word": "報告書", "count": 2})"));
  EXPECT_EQ(words.size(), 2u);  // counted once, or a keyword already
  EXPECT_TRUE(
      ok("/api/user_def/candidate_words/?max_num=0&category_id=" + std::to_string(c)).empty());
  EXPECT_EQ(get("/api/user_def/candidate_words/").status, 500);
  EXPECT_EQ(get("/api/user_def/candidate_words/?category_id=9999").status, 500);
}

}  // namespace
}  // namespace vk::testing

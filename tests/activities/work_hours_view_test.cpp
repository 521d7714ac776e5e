// The work-hours report against a day seeded by hand, with every figure
// worked out below from the rows, and its CSV form.
#include <gtest/gtest.h>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

// 2024-05-01 in Tokyo (times are wall-clock times of the display zone):
//   08:55 +600 s  editor design  | stretch 1: 08:55-09:42 (gaps of 2 and 0 min)
//   09:07 +1800 s editor design  |
//   09:37 +300 s  browser mail   |
//   12:00 +3600 s editor code      stretch 2: 12:00-13:00 (a gap of 2 h 18 min before)
//   13:00 +1800 s blank            a blank period: left out
//   13:30 +1200 s browser docs     stretch 3: 13:30-13:50
//   17:55 +600 s  editor code      stretch 4: 17:55-18:05
// Working time 47 + 60 + 20 + 10 min = 137 min = 8220 s; first start 08:55,
// last end 18:05, so 9 h 10 min = 33000 s of which 24780 s (6:53) are
// pauses, in 3 breaks. With the pairs below: 開発 600+1800+3600+600 = 6600 s,
// 連絡 300+1200 = 1500 s.
// Around it: a record on 30 April running past midnight belongs to 30 April;
// one at 00:10 on 2 May to 2 May.
class WorkHoursViewTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    insert_activities({
        {"2024-04-30 23:50:00", 1800, "late", "editor"},
        {"2024-05-01 08:55:00", 600, "design", "editor"},
        {"2024-05-01 09:07:00", 1800, "design", "editor"},
        {"2024-05-01 09:37:00", 300, "mail", "browser"},
        {"2024-05-01 12:00:00", 3600, "code", "editor"},
        {"2024-05-01 13:00:00", 1800, "blank", "blank"},
        {"2024-05-01 13:30:00", 1200, "docs", "browser"},
        {"2024-05-01 17:55:00", 600, "code", "editor"},
        {"2024-05-02 00:10:00", 900, "night", "editor"},
    });
    auto db = open_db();
    db.exec(
        "INSERT INTO activities_perspective (id, name, color, use_def_color, categorize_model, "
        "\"index\") VALUES (7, '仕事', '#000000', 0, 'PerspectiveModel', 1);"
        "INSERT INTO activities_category (id, name, color, perspective_id, \"index\") VALUES "
        "(70, '開発', '#ff0000', 7, 0), (71, '連絡', '#00ff00', 7, 1);"
        "INSERT INTO activities_categorizedactivity (app, title, category_id) VALUES "
        "('editor', 'design', 70), ('editor', 'code', 70), ('browser', 'mail', 71), "
        "('browser', 'docs', 71);");
  }
  Json report(const std::string& query) {
    Reply r = get("/api/ext/work_hours/?" + query);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json();
  }
};

TEST_F(WorkHoursViewTest, TheSeededDayGivesTheFiguresWorkedOutByHand) {
  Json j = report("start=2024-05-01&end=2024-05-01&p_id=7");
  ASSERT_EQ(j["days"].size(), 1u);
  const Json& d = j["days"][0];
  EXPECT_EQ(d["date"], "2024-05-01");
  EXPECT_EQ(d["weekday"], "水");
  EXPECT_EQ(d["first_start"], "2024-05-01T08:55:00+09:00");
  EXPECT_EQ(d["last_end"], "2024-05-01T18:05:00+09:00");
  EXPECT_EQ(d["working_seconds"], 8220);
  EXPECT_EQ(d["pause_seconds"], 24780);
  EXPECT_EQ(d["pauses"], 3);
  EXPECT_EQ(d["categories"], Json::parse(R"([
      {"name": "開発", "color": "#ff0000", "seconds": 6600},
      {"name": "連絡", "color": "#00ff00", "seconds": 1500}])"));
  EXPECT_EQ(j["totals"]["working_seconds"], 8220);
  EXPECT_EQ(j["totals"]["days_worked"], 1);
}

TEST_F(WorkHoursViewTest, AWeekCountsEachRecordOnTheDayItStartsAndTotalsTheDays) {
  Json j = report("start=2024-04-29&end=2024-05-05&p_id=7&top=1");
  ASSERT_EQ(j["days"].size(), 7u);
  std::vector<std::int64_t> working;
  for (const Json& d : j["days"]) working.push_back(d["working_seconds"].get<std::int64_t>());
  EXPECT_EQ(working, (std::vector<std::int64_t>{0, 1800, 8220, 900, 0, 0, 0}));
  EXPECT_TRUE(j["days"][0]["first_start"].is_null());
  EXPECT_EQ(j["days"][1]["last_end"], "2024-05-01T00:20:00+09:00");
  EXPECT_EQ(j["days"][2]["categories"].size(), 1u);  // top=1
  EXPECT_EQ(j["days"][1]["categories"][0]["name"], "未分類");
  EXPECT_EQ(j["totals"]["working_seconds"], 1800 + 8220 + 900);
  EXPECT_EQ(j["totals"]["pause_seconds"], 24780);
  EXPECT_EQ(j["totals"]["pauses"], 3);
  EXPECT_EQ(j["totals"]["days_worked"], 3);
  EXPECT_EQ(j["totals"]["categories"][0]["name"], "開発");
  EXPECT_EQ(j["totals"]["categories"][0]["seconds"], 6600);
}

TEST_F(WorkHoursViewTest, TheCsvHasOneRowPerDayAndATotalsRow) {
  Reply r = get("/api/ext/work_hours/?start=2024-05-01&end=2024-05-02&p_id=7&format=csv");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.header("Content-Type").value_or(""), "text/csv; charset=utf-8");
  EXPECT_EQ(r.header("Content-Disposition").value_or(""),
            "attachment; filename=\"work_hours_2024-05-01_2024-05-02.csv\"");
  EXPECT_EQ(r.body,
            "\xEF\xBB\xBF"
            "日付,曜日,始業,終業,作業時間,休憩時間,休憩回数,主なカテゴリ\r\n"
            "2024-05-01,水,08:55,18:05,2:17,6:53,3,開発 1:50 / 連絡 0:25\r\n"
            "2024-05-02,木,00:10,00:25,0:15,0:00,0,未分類 0:15\r\n"
            "合計,2日,,,2:32,6:53,3,開発 1:50 / 連絡 0:25 / 未分類 0:15\r\n");
}

TEST_F(WorkHoursViewTest, WithoutAPerspectiveThereAreNoCategories) {
  Json j = report("start=2024-05-01&end=2024-05-01");
  EXPECT_TRUE(j["days"][0]["categories"].empty());
  Reply r = get("/api/ext/work_hours/?start=2024-05-01&end=2024-05-01&format=csv");
  EXPECT_NE(r.body.find("休憩回数\r\n2024-05-01,水,08:55,18:05,2:17,6:53,3\r\n"), std::string::npos)
      << r.body;
}

TEST_F(WorkHoursViewTest, BadPeriodsAreRefusedWithAMessage) {
  for (const char* query :
       {"end=2024-05-01", "start=2024-05-01", "start=2024-5-1&end=2024-05-01",
        "start=2024-02-30&end=2024-03-01", "start=2024-05-02&end=2024-05-01",
        "start=2024-01-01&end=2024-03-31", "start=2024-05-01&end=2024-05-01&top=0",
        "start=2024-05-01&end=2024-05-01&top=99999999999",
        "start=2024-05-01&end=2024-05-01&top=", "start=2024-05-01&end=2024-05-01&p_id=abc",
        "start=2024-05-01&end=2024-05-01&p_id=1.5", "start=2024-05-01&end=2024-05-01&show_policy=x",
        "start=2024-05-01&end=2024-05-01&show_policy=99999999999999999999"}) {
    Reply r = get(std::string("/api/ext/work_hours/?") + query);
    EXPECT_EQ(r.status, 400) << query << ": " << r.body;
    EXPECT_TRUE(r.json()["detail"].is_string()) << query;
  }
}

}  // namespace
}  // namespace vk::testing

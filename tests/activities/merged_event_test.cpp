// The combined-activity endpoints: merged_event, CombinedActivitiesTest and
// total_event_time_for_periodical.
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

struct AudioRow {
  std::string start;  // wall-clock time of the display zone
  std::int64_t duration = 60;
  std::int64_t selected = 0;
  std::int64_t show_policy = 0;
  std::optional<std::string> longest_app, longest_title;
};

class MergedEventTest : public ApiTest {
 protected:
  void insert_audio(const AudioRow& row) {
    const Instant start = *parse_query_datetime(row.start + ".000000");
    auto c = open_db();
    auto st = c.prepare(
        "INSERT INTO activities_audioactivity (start_time, end_time, duration, start_app, "
        "start_title, longest_app, longest_title, selected, show_policy) "
        "VALUES (?, ?, ?, 'call', 'meeting', ?, ?, ?, ?)");
    st.bind(1, format_stored(start))
        .bind(2, format_stored(start + std::chrono::seconds(row.duration)))
        .bind(3, row.duration)
        .bind(4, row.longest_app)
        .bind(5, row.longest_title)
        .bind(6, row.selected)
        .bind(7, row.show_policy);
    st.run();
  }
  Json merged(const std::string& query) {
    Reply r = get("/api/Activity/merged_event/?" + query);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json();
  }
  // "title start+duration" per record.
  static std::vector<std::string> shape(const Json& records) {
    std::vector<std::string> out;
    for (const auto& r : records) {
      out.push_back(r["title"].is_null() ? std::string("-") : r["title"].get<std::string>());
      out.back() += " " + r["start_time"].get<std::string>() + "+" +
                    std::to_string(r["duration"].get<std::int64_t>());
    }
    return out;
  }
  static std::string range(const std::string& start, const std::string& end) {
    return "start=" + rest::quote_plus(start) + "&end=" + rest::quote_plus(end);
  }
  // A window 10:00-10:10 with input and a call 10:02-10:05 on 2024-05-01.
  void insert_call_over_window(std::int64_t stored_policy = 0) {
    insert_activities({{"2024-05-01 10:00:00", 600, "report", "editor", 3.0, 4.0, 12, 2},
                       {"2024-05-01 10:30:00", 60, "blank", "idle"}});
    insert_audio({"2024-05-01 10:02:00", 180, 0, stored_policy});
  }
};

TEST_F(MergedEventTest, AudioPolicyDecidesHowCallsLieOverWindows) {
  insert_call_over_window();
  const std::string day = range("2024-05-01 00:00:00.000000", "2024-05-01 23:59:59.999999");
  struct Case {
    const char* policy;
    std::vector<std::string> expected;
  } cases[] = {
      {"0", {"report 2024-05-01 10:00:00+600"}},
      {"1",
       {"report 2024-05-01 10:00:00+120", "call:meeting 2024-05-01 10:02:00+180",
        "report 2024-05-01 10:05:00+300"}},
      {"2", {"report 2024-05-01 10:00:00+600"}},
      {"3",
       {"report 2024-05-01 10:00:00+120", "call:meeting 2024-05-01 10:02:00+180",
        "report 2024-05-01 10:05:00+300"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy);
    EXPECT_EQ(shape(merged(day + "&show_policy=" + c.policy)), c.expected);
  }

  Json one = merged(day + "&show_policy=1");
  EXPECT_EQ(one[0], Json::parse(R"({"start_time": "2024-05-01 10:00:00", "duration": 120,
      "distance_x": 3.0, "distance_y": 4.0, "strokes": 12, "scrolls": 2, "app": "editor",
      "title": "report"})"));
  EXPECT_EQ(one[1]["app"], "audio_stream");
  EXPECT_TRUE(one[1]["strokes"].is_null());
  EXPECT_TRUE(one[1]["distance_x"].is_null());
  // No bounds: the whole table; policy 0 by default.
  EXPECT_EQ(merged("").size(), 1u);
}

TEST_F(MergedEventTest, StoredPolicyOfEachCallIsFollowed) {
  insert_activities({{"2024-05-01 10:00:00", 600, "report"}, {"2024-05-01 11:00:00", 600, "mail"}});
  insert_audio({"2024-05-01 10:02:00", 180, 0, /*windows in front*/ 1});
  insert_audio({"2024-05-01 11:02:00", 60, 0, /*audio in front*/ 0});
  insert_audio({"2024-05-01 12:00:00", 60, 0, /*hidden*/ 2});
  insert_audio({"2024-05-01 13:00:00", 60, 0, /*not a stored policy*/ 9});
  EXPECT_EQ(shape(merged("show_policy=3")),
            (std::vector<std::string>{
                "report 2024-05-01 10:00:00+600", "mail 2024-05-01 11:00:00+120",
                "call:meeting 2024-05-01 11:02:00+60", "mail 2024-05-01 11:03:00+420"}));
}

TEST_F(MergedEventTest, CallTitlesFollowTheSelectedLabel) {
  insert_audio({"2024-05-01 10:00:00", 60, 1});  // longest pair absent
  insert_audio({"2024-05-01 11:00:00", 60, 1, 0, "browser", "news"});
  Json r = merged("show_policy=1");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]["title"], ":");
  EXPECT_EQ(r[1]["title"], "browser:news");
}

TEST_F(MergedEventTest, MergesAndSortsOnRequest) {
  insert_activities({{"2024-05-01 09:00:00", 10, "x", "A", 0, 0, 5, 0},
                     {"2024-05-01 09:01:00", 20, "y", "B"},
                     {"2024-05-01 09:02:00", 30, "z", "A"},
                     {"2024-05-01 09:03:00", 40, "x", "A", 1.5, 0, 1, 1}});
  insert_audio({"2024-05-01 12:00:00", 60});

  EXPECT_EQ(shape(merged("merged_item=Title")),
            (std::vector<std::string>{"x +50", "z +30", "y +20"}));
  Json by_app = merged("merged_item=APP&show_policy=1");
  EXPECT_EQ(by_app[0], Json::parse(R"({"start_time": "", "duration": 80, "distance_x": 1.5,
      "distance_y": 0.0, "strokes": 6, "scrolls": 1, "app": "A", "title": null})"));
  EXPECT_EQ(by_app[2], Json::parse(R"({"start_time": "", "duration": 60, "distance_x": 0.0,
      "distance_y": 0.0, "strokes": 0, "scrolls": 0, "app": "audio_stream", "title": null})"));
  // "0.0" is written with its decimal point.
  EXPECT_NE(get("/api/Activity/merged_event/?merged_item=app&show_policy=1")
                .body.find("\"distance_x\":0.0"),
            std::string::npos);

  EXPECT_EQ(shape(merged("sorted_by=DURATION")),
            (std::vector<std::string>{"x 2024-05-01 09:03:00+40", "z 2024-05-01 09:02:00+30",
                                      "y 2024-05-01 09:01:00+20", "x 2024-05-01 09:00:00+10"}));
  EXPECT_EQ(shape(merged("sorted_by=time"))[0], "x 2024-05-01 09:03:00+40");
  EXPECT_EQ(shape(merged("sorted_by=time&merged_item=app")),
            (std::vector<std::string>{"- +80", "- +20"}));
  EXPECT_EQ(shape(merged("sorted_by=size"))[0], "x 2024-05-01 09:00:00+10");
}

TEST_F(MergedEventTest, PagesWhenAsked) {
  {
    auto c = open_db();
    auto st = c.prepare(
        "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes, "
        "scrolls, app, title) VALUES (datetime('2024-05-01 00:00:00', ?1 || ' minutes'), 60, 0, "
        "0, 0, 0, 'editor', 'work')");
    for (int i = 0; i < 45; ++i) {
      st.reset();
      st.bind(1, i);
      st.run();
    }
  }
  Json page = merged("pagination=TRUE&page_size=20&page=3");
  EXPECT_EQ(page["final"], 3);
  EXPECT_EQ(page["count"], 45);
  EXPECT_EQ(page["results"].size(), 5u);
  EXPECT_EQ(page["results"][0]["start_time"], "2024-05-01 09:40:00");
  EXPECT_TRUE(merged("pagination=no").is_array());
  EXPECT_EQ(get("/api/Activity/merged_event/?pagination=true&page=4").status, 404);
}

TEST_F(MergedEventTest, MalformedParametersFail) {
  for (const char* q : {"start=2024-05-01", "end=yesterday", "show_policy=one", "show_policy="}) {
    SCOPED_TRACE(q);
    EXPECT_EQ(get(std::string("/api/Activity/merged_event/?") + q).status, 500);
  }
  EXPECT_EQ(get("/api/Activity/merged_event/?start=&end=").status, 200);
}

TEST_F(MergedEventTest, CombinedActivitiesTestAnswersTheBareSequence) {
  insert_call_over_window();
  const std::string q = "/api/Activity/CombinedActivitiesTest/?" +
                        range("2024-05-01 10:00:00.000000", "2024-05-01 10:10:00.000000");
  Reply r = get(q + "&audio_policy=1");
  ASSERT_EQ(r.status, 200) << r.body;
  Json records = r.json();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["start_time"], "2024-05-01T10:00:00+09:00");
  EXPECT_EQ(records[1], Json::parse(R"({"start_time": "2024-05-01T10:02:00+09:00",
      "duration": 180, "distance_x": null, "distance_y": null, "strokes": null,
      "scrolls": null, "app": "audio_stream", "title": "call:meeting"})"));
  EXPECT_EQ(get(q).json().size(), 1u);  // policy 0 by default

  EXPECT_EQ(get("/api/Activity/CombinedActivitiesTest/?start=" +
                rest::quote_plus("2024-05-01 10:00:00.000000"))
                .status,
            500);
  EXPECT_EQ(get(q + "&audio_policy=x").status, 500);
  EXPECT_EQ(get("/api/Activity/CombinedActivitiesTest/?" +
                range("2024-05-01 10:00:00", "2024-05-01 10:10:00.000000"))
                .status,
            500);
}

TEST_F(MergedEventTest, PeriodicalTotals) {
  insert_activities({{"2024-05-01 10:59:30.5", 90, "a", "editor", 3, 4, 10, 1},
                     {"2024-05-03 09:00:00", 60, "b"}});
  insert_audio({"2024-05-01 12:00:00", 600});
  auto totals = [&](const std::string& q) {
    Reply r = get("/api/Activity/total_event_time_for_periodical/?" + q);
    EXPECT_EQ(r.status, 200) << r.body;
    std::vector<std::string> out;
    for (const auto& s : r.json()) {
      if (s["value"] != 0)
        out.push_back(s["index"].get<std::string>() + "=" +
                      std::to_string(s["value"].get<std::int64_t>()));
    }
    return out;
  };
  const std::string day = range("2024-05-01 00:00:00.000000", "2024-05-01 23:59:59.999999");
  EXPECT_THAT(totals(day), ElementsAre("10=29", "11=60"));
  EXPECT_THAT(totals(day + "&show_policy=1"), ElementsAre("10=29", "11=60", "12=600"));
  EXPECT_THAT(totals(day + "&kind_of_value=Distance&show_policy=1"), ElementsAre("10=5"));
  EXPECT_THAT(totals("kind_of_period=WEEK&" +
                     range("2024-04-28 00:00:00.000000", "2024-05-04 23:59:59.999999")),
              ElementsAre("01 (Wed)=90", "03 (Fri)=60"));
  Reply month = get("/api/Activity/total_event_time_for_periodical/?kind_of_period=month&" +
                    range("2024-02-01 00:00:00.000000", "2024-02-29 23:59:59.999999"));
  EXPECT_EQ(month.json().size(), 29u);
  EXPECT_EQ(month.json()[0], Json::parse(R"({"index": "01", "value": 0})"));

  EXPECT_EQ(get("/api/Activity/total_event_time_for_periodical/?kind_of_period=week").status, 500);
  EXPECT_EQ(get("/api/Activity/total_event_time_for_periodical/?kind_of_period=decade").body, "[]");
}

}  // namespace
}  // namespace vk::testing

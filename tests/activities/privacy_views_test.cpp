// Privacy rules at every road by which records enter the database, their
// endpoints, and applying a rule to the stored history.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/logging.h"
#include "system/system_test_support.h"

namespace vk::testing {
namespace {
namespace fs = std::filesystem;

// The texts no stored byte may hold once a rule keeps them out.
constexpr const char* kOmittedTitle = "TOP-SECRET-合併計画";
constexpr const char* kRedactedTitle = "給与明細-2024";
// A title on which the third rule's pattern backtracks without end: the
// matcher gives up at its limits, and the rule counts as covering it.
constexpr const char* kBacktrackingTitle = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!";

class PrivacyTest : public SystemTest {
 public:
  // The verbs the table of entry roads uses.
  using SystemTest::insert_activity;
  using SystemTest::patch_json;
  using SystemTest::post_json;
  using SystemTest::query_text;

 protected:
  void SetUp() override {
    SystemTest::SetUp();
    log::setup_server_logging(paths().logs_dir());
  }
  void TearDown() override {
    SystemTest::TearDown();
    log::shutdown_files();
  }

  // An omitting rule for "TOP-SECRET" titles and a redacting one for "給与明細".
  void add_rules() {
    ASSERT_EQ(post_json("/api/ext/privacy/rules/",
                        Json{{"name", "極秘"}, {"title_pattern", "TOP-SECRET"}, {"action", "omit"}})
                  .status,
              201);
    ASSERT_EQ(post_json("/api/ext/privacy/rules/",
                        Json{{"name", "給与"}, {"title_pattern", "給与明細"}, {"action", "redact"}})
                  .status,
              201);
  }

  std::vector<std::string> activities() const {
    return rows(
        "SELECT app, title, distance_x, strokes, scrolls FROM activities_activity ORDER BY "
        "start_time");
  }
  std::vector<std::string> audio_labels() const {
    return rows("SELECT start_app, start_title FROM activities_audioactivity ORDER BY start_time");
  }

 public:
  Reply import_csv(const std::string& csv, const std::string& query = "") {
    const MultipartForm f = activity_file_form("log.csv", csv, "uploading", "1");
    return send("POST", "/api/Activity/file_upload/" + query, f.body(), f.content_type());
  }

  Reply copy_table(const std::string& table, const std::string& sql) {
    const std::string path = upload_file(make_db("old.sqlite3", sql));
    return get("/system/tbmigrate/?file=" + q(path) + "&table=" + table);
  }

 protected:
 public:
  static Json audio(const std::string& title) {
    return Json{{"start_time", "2024-05-01 00:00:00.0+0000"},
                {"end_time", "2024-05-01 00:10:00.0+0000"},
                {"duration", 600},
                {"start_app", "Teams"},
                {"start_title", title}};
  }

  // Every file under `dir` whose bytes hold `text`.
  static std::vector<std::string> files_holding(const fs::path& dir, const std::string& text) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.is_regular_file() && read_text(e.path()).find(text) != std::string::npos) {
        found.push_back(e.path().filename().string());
      }
    }
    return found;
  }
};

// One road into the database: how a record with `title` enters it.
struct Entry {
  const char* name;
  std::function<Reply(PrivacyTest&, const std::string& title)> send;
  bool audio;
};

TEST_F(PrivacyTest, EveryRoadIntoTheDatabasePassesTheRules) {
  const std::vector<Entry> entries = {
      {"record post",
       [](PrivacyTest& t, const std::string& title) {
         return t.post_json("/api/Activity/", activity_body("2024-05-01 09:00:00", title));
       },
       false},
      {"bulk post",
       [](PrivacyTest& t, const std::string& title) {
         return t.post_json("/api/Activity/bulk/",
                            Json::array({activity_body("2024-05-01 09:00:00", title)}));
       },
       false},
      {"change of one record",
       [](PrivacyTest& t, const std::string& title) {
         t.insert_activity({"2024-05-01 09:00:00", 60, "harmless", "editor", 1.5, 0, 3, 4});
         const auto id = t.query_text("SELECT id FROM activities_activity");
         return t.patch_json("/api/Activity/" + id.value_or("0") + "/", Json{{"title", title}});
       },
       false},
      {"activity file import",
       [](PrivacyTest& t, const std::string& title) {
         return t.import_csv("2024-05-01 09:00:00.000000+0900,60,1.5,0,3,4,editor," + title +
                             "\r\n");
       },
       false},
      {"table copy",
       [](PrivacyTest& t, const std::string& title) {
         return t.copy_table("activities.Activity",
                             "DELETE FROM activities_activity; INSERT INTO activities_activity "
                             "(start_time, duration, distance_x, distance_y, strokes, scrolls, "
                             "app, title) VALUES ('2024-05-01 00:00:00', 60, 1.5, 0, 3, 4, "
                             "'editor', '" +
                                 title + "')");
       },
       false},
      {"audio record",
       [](PrivacyTest& t, const std::string& title) {
         return t.post_json("/api/AudioActivity/CreateActivity/", audio(title));
       },
       true},
      {"audio bulk post",
       [](PrivacyTest& t, const std::string& title) {
         return t.post_json("/api/AudioActivity/CreateActivity/bulk/", Json::array({audio(title)}));
       },
       true},
      {"audio file import",
       [](PrivacyTest& t, const std::string& title) {
         return t.import_csv(
             "2024-05-01 09:00:00.000000+0900,2024-05-01 09:10:00.000000+0900,600,Teams," + title +
                 "\r\n",
             "?table=audio");
       },
       true},
  };
  add_rules();
  ASSERT_EQ(post_json("/api/ext/privacy/rules/",
                      Json{{"name", "手書き"}, {"title_pattern", "(a+)+$"}, {"action", "redact"}})
                .status,
            201);
  for (const auto& e : entries) {
    for (const std::string title : {kOmittedTitle, kRedactedTitle, kBacktrackingTitle}) {
      open_db().exec("DELETE FROM activities_activity; DELETE FROM activities_audioactivity;");
      auto r = e.send(*this, title);
      ASSERT_LT(r.status, 300) << e.name << ": " << r.body;
      const bool omitted = title == kOmittedTitle;
      if (e.audio) {
        EXPECT_THAT(audio_labels(),
                    ::testing::ElementsAre(omitted ? "非公開|非公開" : "Teams|非公開"))
            << e.name;
      } else {
        EXPECT_THAT(activities(), ::testing::ElementsAre(omitted ? "blank|blank|0.0|0|0"
                                                                 : "editor|非公開|1.5|3|4"))
            << e.name;
      }
    }
  }
}

TEST_F(PrivacyTest, AnOmittedTitleReachesNoFileOfTheDataDirectory) {
  add_rules();
  const std::string secret = kOmittedTitle;
  ASSERT_EQ(post_json("/api/Activity/", activity_body("2024-05-01 09:00:00", secret)).status, 201);
  ASSERT_EQ(post_json("/api/Activity/bulk/",
                      Json::array({activity_body("2024-05-01 09:01:00", secret),
                                   activity_body("2024-05-01 09:02:00", "plain work")}))
                .status,
            201);
  ASSERT_EQ(post_json("/api/AudioActivity/CreateActivity/", audio(secret)).status, 201);
  ASSERT_EQ(
      import_csv("2024-05-01 10:00:00.000000+0900,60,1,0,3,4,editor," + secret + "\r\n").status,
      201);
  // A refused duplicate is logged with its texts: they must be the screened ones.
  ASSERT_EQ(
      import_csv("2024-05-01 10:00:00.000000+0900,60,1,0,3,4,editor," + secret + "\r\n").status,
      201);
  stop_server();
  log::shutdown_files();
  EXPECT_THAT(files_holding(paths().data_dir, secret), ::testing::IsEmpty());
  EXPECT_THAT(files_holding(paths().data_dir, "合併計画"), ::testing::IsEmpty());
  EXPECT_THAT(files_holding(paths().data_dir, "plain work"), ::testing::Not(::testing::IsEmpty()));
}

TEST_F(PrivacyTest, ATestOfARuleSaysWhichWindowsItCoversOnlyAtTheMatchersLimits) {
  insert_activity({"2024-05-01 09:00:00", 60, std::string(40, 'a') + "!", "editor", 0, 0, 0, 0});
  insert_activity({"2024-05-01 09:01:00", 60, "ab", "editor", 0, 0, 0, 0});
  auto r = post_json("/api/ext/privacy/preview/",
                     Json{{"name", "x"}, {"title_pattern", "(a+)+$"}, {"action", "redact"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["activity_records"], 1);
  EXPECT_EQ(r.json()["too_costly_windows"], 1);
}

TEST_F(PrivacyTest, RulesAreListedChangedAndRemoved) {
  add_rules();
  auto list = get("/api/ext/privacy/rules/").json();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], 1);
  EXPECT_EQ(list[1]["replacement"], "非公開");
  auto r = patch_json("/api/ext/privacy/rules/2/", Json{{"replacement", "***"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["title_pattern"], "給与明細");
  ASSERT_EQ(
      post_json("/api/Activity/", activity_body("2024-05-01 09:00:00", kRedactedTitle)).status,
      201);
  EXPECT_THAT(activities(), ::testing::ElementsAre("editor|***|1.5|3|4"));

  EXPECT_EQ(del("/api/ext/privacy/rules/2/").status, 204);
  EXPECT_EQ(get("/api/ext/privacy/rules/2/").status, 404);
  EXPECT_EQ(patch_json("/api/ext/privacy/rules/9/", Json{{"enabled", false}}).status, 404);
  ASSERT_EQ(
      post_json("/api/Activity/", activity_body("2024-05-01 09:05:00", kRedactedTitle)).status,
      201);
  EXPECT_EQ(query_text("SELECT title FROM activities_activity ORDER BY start_time DESC"),
            kRedactedTitle);
  // Ids are not given again.
  EXPECT_EQ(post_json("/api/ext/privacy/rules/", Json{{"app_pattern", "x"}}).json()["id"], 3);
}

TEST_F(PrivacyTest, UnusableRulesAnswer400WithAJapaneseReason) {
  for (const Json& body : {Json{{"action", "omit"}}, Json{{"title_pattern", "(x"}},
                           Json{{"title_pattern", "x"}, {"action", "drop"}}}) {
    auto r = post_json("/api/ext/privacy/rules/", body);
    EXPECT_EQ(r.status, 400) << body.dump();
    EXPECT_TRUE(r.is_json() && r.json().contains("detail")) << r.body;
  }
  EXPECT_EQ(get("/api/ext/privacy/rules/").json().size(), 0u);
}

TEST_F(PrivacyTest, PreviewCountsThenApplyRewritesTheHistoryAndLeavesNoOldBytes) {
  insert_activities({{"2024-05-01 09:00:00", 120, "TOP-SECRET plan", "editor", 5, 0, 7, 1},
                     {"2024-05-01 09:02:00", 30, "TOP-SECRET plan", "editor", 1, 0, 1, 0},
                     {"2024-05-01 09:03:00", 45, "TOP-SECRET memo", "mail", 0, 0, 2, 0},
                     {"2024-05-01 09:04:00", 600, "notes", "editor", 0, 0, 0, 0},
                     {"2024-05-01 09:14:00", 60, "blank", "blank", 0, 0, 0, 0}});
  ASSERT_EQ(post_json("/api/AudioActivity/CreateActivity/", audio("TOP-SECRET call")).status, 201);
  const Json rule{{"title_pattern", "TOP-SECRET"}, {"action", "omit"}};

  auto preview = post_json("/api/ext/privacy/preview/", rule);
  ASSERT_EQ(preview.status, 200) << preview.body;
  auto p = preview.json();
  EXPECT_EQ(p["activity_records"], 3);
  EXPECT_EQ(p["activity_seconds"], 195);
  EXPECT_EQ(p["audio_records"], 1);
  EXPECT_EQ(p["audio_seconds"], 600);
  ASSERT_EQ(p["windows"].size(), 2u);
  EXPECT_EQ(p["windows"][0]["title"], "TOP-SECRET plan");
  EXPECT_EQ(p["windows"][0]["records"], 2);
  EXPECT_EQ(p["windows"][0]["seconds"], 150);
  EXPECT_EQ(p["windows"][0]["new_title"], "blank");
  // The preview changed nothing; a test of the last days sees none of 2024.
  EXPECT_EQ(count_rows("activities_activity"), 5);
  EXPECT_EQ(post_json("/api/ext/privacy/test/", rule).json()["activity_records"], 0);

  auto applied = post_json("/api/ext/privacy/apply/", rule);
  ASSERT_EQ(applied.status, 200) << applied.body;
  EXPECT_EQ(applied.json()["activity_records"], 3);
  EXPECT_EQ(applied.json()["audio_records"], 1);
  EXPECT_THAT(activities(), ::testing::ElementsAre("blank|blank|0.0|0|0", "blank|blank|0.0|0|0",
                                                   "blank|blank|0.0|0|0", "editor|notes|0.0|0|0",
                                                   "blank|blank|0.0|0|0"));
  EXPECT_EQ(query_text("SELECT SUM(duration) FROM activities_activity"), "855");
  EXPECT_THAT(audio_labels(), ::testing::ElementsAre("非公開|非公開"));
  EXPECT_EQ(post_json("/api/ext/privacy/preview/", rule).json()["activity_records"], 0);

  // While the server runs (its log not yet folded by a last close) and after.
  auto no_old_bytes = [this](const char* when) {
    for (const char* suffix : {"", "-wal", "-journal"}) {
      const fs::path file = paths().db().string() + suffix;
      if (!fs::exists(file)) continue;
      EXPECT_EQ(read_text(file).find("TOP-SECRET"), std::string::npos) << file << " " << when;
    }
  };
  no_old_bytes("while running");
  stop_server();
  log::shutdown_files();
  no_old_bytes("after the stop");
  EXPECT_THAT(files_holding(paths().data_dir, "TOP-SECRET"), ::testing::IsEmpty());
}

TEST_F(PrivacyTest, AStoredRuleIsNamedByItsIdAndARedactionKeepsTheApplication) {
  add_rules();
  insert_activities({{"2024-05-01 09:00:00", 120, "給与明細-5月", "browser", 5, 0, 7, 1}});
  auto r = post_json("/api/ext/privacy/apply/", Json{{"id", 2}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["activity_seconds"], 120);
  EXPECT_THAT(activities(), ::testing::ElementsAre("browser|非公開|5.0|7|1"));
  EXPECT_EQ(post_json("/api/ext/privacy/preview/", Json{{"id", 7}}).status, 404);
}

}  // namespace
}  // namespace vk::testing

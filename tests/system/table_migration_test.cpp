// The table copy from an uploaded database file, and the initialisation of
// the live database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "system/system_test_support.h"

namespace vk::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class SystemTableMigrationTest : public SystemTest {
 protected:
  // Copies `table` from the uploaded file at `path`; answers the result text.
  std::string copy(const std::string& path, const std::string& table, bool replace) {
    auto r = get("/system/tbmigrate/?file=" + q(path) + "&table=" + table +
                 (replace ? "&replace=True" : ""));
    EXPECT_EQ(r.status, 202) << r.body;
    if (!r.is_json()) return "";
    EXPECT_EQ(r.json()["target"], table);
    return r.json().value("result", "");
  }
  void exec_live(const std::string& sql) const { open_db().exec(sql); }
};

constexpr const char* kDefinitions =
    "DELETE FROM activities_perspective;"
    "INSERT INTO activities_perspective (id, name, color, use_def_color, categorize_model, "
    "\"index\") VALUES (5, '仕事', '#fff', 0, 'KeywordModel', 2), (7, '私用', '#000', 1, NULL, "
    "NULL);"
    "INSERT INTO activities_category (id, name, color, perspective_id, \"index\") VALUES "
    "(11, '開発', '#f00', 5, 0), (12, '会議', '#0f0', 5, 1);"
    "INSERT INTO activities_categorizedkeyword (id, word, positive, category_id) VALUES "
    "(21, 'vim', 1, 11), (22, 'zoom', 0, 12);"
    "INSERT INTO activities_categorizedactivity (id, app, title, category_id) VALUES "
    "(31, 'Code', 'main.cpp', 11);";

TEST_F(SystemTableMigrationTest, CopyingParentsBeforeChildrenRebuildsTheDefinitionsWithTheirIds) {
  exec_live(
      "INSERT INTO activities_category (id, name, color, perspective_id, \"index\") VALUES "
      "(1, 'live', '#111', 1, 0);"
      "INSERT INTO activities_categorizedkeyword (word, positive, category_id) VALUES ('x', 1, 1);"
      "INSERT INTO activities_categorizedactivity (app, title, category_id) VALUES ('a', 't', 1);"
      "INSERT INTO activities_categorizedactivityeval (app, title, category_id) VALUES ('a', 't', "
      "1);");
  const std::string path = upload_file(make_db("defs.sqlite3", kDefinitions));

  EXPECT_EQ(copy(path, "activities.Perspective", true), "Complete");
  EXPECT_EQ(count_rows("activities_category"), 0);
  EXPECT_EQ(count_rows("activities_categorizedkeyword"), 0);
  EXPECT_EQ(count_rows("activities_categorizedactivity"), 0);
  EXPECT_EQ(count_rows("activities_categorizedactivityeval"), 0);
  EXPECT_EQ(copy(path, "activities.Category", true), "Complete");
  EXPECT_EQ(copy(path, "activities.CategorizedKeyWord", true), "Complete");
  EXPECT_EQ(copy(path, "activities.CategorizedActivity", true), "Complete");

  EXPECT_THAT(rows("SELECT * FROM activities_perspective ORDER BY id"),
              ElementsAre("5|仕事|#fff|0|KeywordModel|2", "7|私用|#000|1|-|-"));
  EXPECT_THAT(rows("SELECT * FROM activities_category ORDER BY id"),
              ElementsAre("11|開発|#f00|5|0", "12|会議|#0f0|5|1"));
  EXPECT_THAT(rows("SELECT * FROM activities_categorizedkeyword ORDER BY id"),
              ElementsAre("21|vim|1|11", "22|zoom|0|12"));
  EXPECT_THAT(rows("SELECT * FROM activities_categorizedactivity"),
              ElementsAre("31|Code|main.cpp|11"));

  // The copied definitions are served like any others.
  auto category = get("/api/user_def/Category/11/");
  ASSERT_EQ(category.status, 200);
  EXPECT_EQ(category.json()["name"], "開発");
}

TEST_F(SystemTableMigrationTest, ACopyStopsAtTheFirstRefusedRowKeepingTheRowsBeforeIt) {
  insert_activities({{"2024-05-01 09:01:00", 30, "live"}});
  const std::string path =
      upload_file(make_db("acts.sqlite3",
                          "INSERT INTO activities_activity VALUES "
                          "(1, '2024-05-01 00:00:00.000000', 60, 1.5, 2, 3, 4, 'a', 'first'),"
                          "(2, '2024-05-01 00:00:30.5', 60, 0, 0, 0, 0, 'a', 'second'),"
                          "(3, '2024-05-01 00:01:00', 60, 0, 0, 0, 0, 'a', 'duplicate'),"
                          "(4, '2024-05-01 00:02:00', 60, 0, 0, 0, 0, 'a', 'after');"));
  const std::string result = copy(path, "activities.Activity", false);
  EXPECT_THAT(result, StartsWith("Error : "));
  EXPECT_THAT(result, HasSubstr("activities_activity.start_time"));
  EXPECT_THAT(rows("SELECT id, start_time, duration, distance_x, title FROM activities_activity "
                   "ORDER BY id"),
              ElementsAre("1|2024-05-01 00:01:00|30|0.0|live", "2|2024-05-01 00:00:00|60|1.5|first",
                          "3|2024-05-01 00:00:30.500000|60|0.0|second"));
}

TEST_F(SystemTableMigrationTest, RowsThatCannotBecomeLiveRecordsEndTheCopyWithAnErrorResult) {
  const std::string path = upload_file(make_db(
      "broken.sqlite3",
      "INSERT INTO activities_activity VALUES (1, '2024-05-01 00:00:00', 1, 0, 0, 0, 0, 'a', 'ok'),"
      "(2, '2024-05-01T00:01:00', 1, 0, 0, 0, 0, 'a', 'T form');"
      "INSERT INTO activities_category (id, name, color, perspective_id, \"index\") VALUES "
      "(3, 'ok', '#000', 1, 0), (4, 'orphan', '#000', 99, 1);"
      "DROP TABLE activities_audioactivity;"
      "DROP TABLE activities_activitypredictor;"
      "CREATE TABLE activities_activitypredictor (id integer PRIMARY KEY, p_id, name, "
      "created_dtime, num_of_labels, num_of_learning_data, score, \"using\");"
      "INSERT INTO activities_activitypredictor VALUES (1, 1, 'n', '2024-05-01 00:00:00', 2, 9, "
      "NULL, 1);"));
  exec_live(
      "INSERT INTO activities_audioactivity (start_time, end_time, duration, start_app, "
      "start_title, selected, show_policy) VALUES ('2024-05-01 00:00:00', '2024-05-01 00:01:00', "
      "60, 'a', 't', 0, 0);");

  EXPECT_THAT(copy(path, "activities.Activity", false), StartsWith("Error : ValueError"));
  EXPECT_EQ(count_rows("activities_activity"), 1);

  const std::string orphan = copy(path, "activities.Category", false);
  EXPECT_THAT(orphan, StartsWith("Error : "));
  EXPECT_THAT(orphan, HasSubstr("activities_perspective"));
  EXPECT_THAT(rows("SELECT name, perspective_id FROM activities_category"), ElementsAre("ok|1"));

  // A table the file lacks: the error names it; the replace is undone.
  const std::string missing = copy(path, "activities.AudioActivity", true);
  EXPECT_THAT(missing, StartsWith("Error : "));
  EXPECT_THAT(missing, HasSubstr("activities_audioactivity"));
  EXPECT_EQ(count_rows("activities_audioactivity"), 1);

  // Eight columns are neither ten nor, for a table that is not modified, nine.
  EXPECT_EQ(copy(path, "activities.ActivityPredictor", false),
            "Error : attribute length not match");
  EXPECT_EQ(count_rows("activities_activitypredictor"), 0);

  // An empty table copies nothing and completes.
  EXPECT_EQ(copy(path, "activities.CategorizedActivity", true), "Complete");
}

TEST_F(SystemTableMigrationTest, AFailedReplaceLeavesTheLiveTableAsItWas) {
  exec_live(kDefinitions);
  insert_activities({{"2024-05-01 09:01:00", 30, "live one"}, {"2024-05-01 09:02:00", 30, "two"}});
  exec_live("UPDATE activities_systemsettings SET duration_threshold = 77;");
  const auto before = [this] {
    std::vector<std::string> all;
    for (const char* sql : {"SELECT * FROM activities_activity ORDER BY id",
                            "SELECT * FROM activities_perspective ORDER BY id",
                            "SELECT * FROM activities_category ORDER BY id",
                            "SELECT * FROM activities_categorizedkeyword ORDER BY id",
                            "SELECT * FROM activities_categorizedactivity ORDER BY id",
                            "SELECT * FROM activities_systemsettings ORDER BY id"}) {
      for (auto& row : rows(sql)) all.push_back(row);
    }
    return all;
  };
  const auto live = before();

  struct Case {
    const char* what;
    const char* table;
    const char* sql;  // run on a copy of the template
  } cases[] = {
      {"the file lacks the table", "activities.Activity", "DROP TABLE activities_activity;"},
      {"other columns", "activities.Activity",
       "DROP TABLE activities_activity; CREATE TABLE activities_activity (id integer PRIMARY "
       "KEY, start_time text); INSERT INTO activities_activity VALUES (1, '2024-05-01 00:00:00');"},
      {"the first row is refused", "activities.Activity",
       "INSERT INTO activities_activity VALUES (1, 'not a time', 60, 0, 0, 0, 0, 'a', 't');"},
      {"a later row is refused", "activities.Activity",
       "INSERT INTO activities_activity VALUES (1, '2024-05-01 00:00:00', 60, 0, 0, 0, 0, 'a', "
       "'t'), (2, '2024-05-01 00:00:00.000000', 60, 0, 0, 0, 0, 'a', 'same start');"},
      {"categories whose perspective is missing", "activities.Category",
       "INSERT INTO activities_category (id, name, color, perspective_id, \"index\") VALUES "
       "(40, 'orphan', '#000', 99, 0);"},
      {"perspectives the file lacks (the cascade is undone)", "activities.Perspective",
       "ALTER TABLE activities_perspective RENAME TO gone;"},
      {"settings, replaced even when not asked to", "activities.SystemSettings",
       "DROP TABLE activities_systemsettings;"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path =
        upload_file(make_db("replace" + std::to_string(++n) + ".sqlite3", c.sql));
    const bool replace = std::string(c.table) != "activities.SystemSettings";
    EXPECT_THAT(copy(path, c.table, replace), StartsWith("Error : "));
    EXPECT_EQ(before(), live);
  }
}

TEST_F(SystemTableMigrationTest, AnUploadedRecursiveViewIsRefusedAtOnce) {
  insert_activities({{"2024-05-01 09:01:00", 30, "live"}});
  const std::string path = upload_file(make_db(
      "view.sqlite3",
      "DROP TABLE activities_activity;"
      "CREATE VIEW activities_activity AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
      "FROM r) SELECT x, '2024-05-01 00:00:00', 1, 0, 0, 0, 0, 'a', 't' FROM r;"));
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    EXPECT_THAT(copy(path, "activities.Activity", replace), StartsWith("Error : "));
    EXPECT_EQ(count_rows("activities_activity"), 1);
  }
  // The information leaves the view out and counts the tables.
  auto info = get("/system/dbinfo/?file=" + q(path));
  ASSERT_EQ(info.status, 200);
  ASSERT_TRUE(info.json().is_array());
  EXPECT_EQ(info.json().size(), 7u);
  EXPECT_EQ(info.json()[0]["name"], "activities.Perspective");
}

TEST_F(SystemTableMigrationTest, ModifiedTablesFromAnOldFileGetANullIndex) {
  const std::string path = upload_file(make_db(
      "v0.sqlite3",
      "CREATE TABLE activities_perspective (id integer PRIMARY KEY, name, color, use_def_color, "
      "categorize_model);"
      "CREATE TABLE activities_category (id integer PRIMARY KEY, name, color, perspective_id);"
      "INSERT INTO activities_perspective VALUES (3, 'old', '#123', 1, 'KeywordModel');"
      "INSERT INTO activities_category VALUES (8, 'c1', '#1', 3), (9, 'c2', '#2', 3);",
      false));
  EXPECT_EQ(copy(path, "activities.Perspective", true), "Complete");
  EXPECT_EQ(copy(path, "activities.Category", true), "Complete");
  EXPECT_THAT(rows("SELECT * FROM activities_perspective"),
              ElementsAre("3|old|#123|1|KeywordModel|-"));
  EXPECT_THAT(rows("SELECT * FROM activities_category ORDER BY id"),
              ElementsAre("8|c1|#1|3|-", "9|c2|#2|3|-"));
}

TEST_F(SystemTableMigrationTest, SettingsAreAlwaysReplacedAndPredictorsTakenOverAsStored) {
  const std::string path = upload_file(
      make_db("misc.sqlite3",
              "DELETE FROM activities_systemsettings;"
              "INSERT INTO activities_systemsettings VALUES (4, 'default', 2, 11, 12, 13), "
              "(5, 'other', 1, 1, 1, 1);"
              "INSERT INTO activities_activitypredictor VALUES "
              "(3, 1, '1-20240501090000', '2024-05-01 00:00:00.250000', 2, 40, 'report', 1, "
              "'2024-04-01 00:00:00', '2024-05-01 00:00:00.5'),"
              "(4, 1, '1-20240502090000', '2024-05-02 00:00:00', 2, 40, NULL, 0, NULL, NULL);"));
  EXPECT_EQ(copy(path, "activities.SystemSettings", false), "Complete");
  EXPECT_THAT(rows("SELECT * FROM activities_systemsettings ORDER BY id"),
              ElementsAre("2|default|2|11|12|13", "3|other|1|1|1|1"));

  EXPECT_EQ(copy(path, "activities.ActivityPredictor", false), "Complete");
  EXPECT_THAT(rows("SELECT * FROM activities_activitypredictor ORDER BY id"),
              ElementsAre("1|1|1-20240501090000|2024-05-01 00:00:00.250000|2|40|report|1|"
                          "2024-04-01 00:00:00|2024-05-01 00:00:00.500000",
                          "2|1|1-20240502090000|2024-05-02 00:00:00|2|40|-|0|-|-"));
}

TEST_F(SystemTableMigrationTest, AMissingFileOrAnUnknownTableFails) {
  const std::string path = upload_file(make_db("x.sqlite3", ""));
  EXPECT_EQ(get("/system/tbmigrate/?table=activities.Activity").status, 500);
  EXPECT_EQ(get("/system/tbmigrate/?file=" + q(path) + "&table=activities.VkMeta").status, 500);
  EXPECT_EQ(get("/system/tbmigrate/?file=" + q(path)).status, 500);
}

class InitDbTest : public SystemTest {};

TEST_F(InitDbTest, ResetsEveryTableToTheFixtureAndRemovesThePredictors) {
  insert_activities({{"2024-05-01 09:00:00"}, {"2024-05-01 09:01:00"}});
  const std::string uploaded = upload_file(make_db("up.sqlite3", ""));
  open_db().exec(
      "INSERT INTO activities_category (name, color, perspective_id) VALUES ('c', '#0', 1);"
      "INSERT INTO activities_systemsettings (role, audio_activity_policy, duration_threshold, "
      "strokes_threshold, distance_threshold) VALUES ('x', 0, 1, 1, 1);");
  fs::create_directories(paths().predictors_dir() / "1-20240501090000");
  write_text(paths().predictors_dir() / "1-20240501090000" / "model.json", "{}");

  auto r = get("/system/init_db/");
  ASSERT_EQ(r.status, 202) << r.body;
  EXPECT_EQ(r.body, "\"success\"");
  EXPECT_FALSE(fs::exists(paths().predictors_dir()));
  EXPECT_TRUE(fs::exists(uploaded));  // stored copies stay
  for (const char* table :
       {"activities_activity", "activities_category", "system_dbupdatehistory"}) {
    EXPECT_EQ(count_rows(table), 0) << table;
  }
  EXPECT_THAT(rows("SELECT * FROM system_vkmeta"), ElementsAre("1|schema_version|3"));
  EXPECT_THAT(rows("SELECT id, role FROM activities_systemsettings"), ElementsAre("1|default"));
  EXPECT_EQ(count_rows("activities_perspective"), 1);
  // Id counters start again.
  ASSERT_EQ(post_json("/api/Activity/", activity_body("2024-06-01 09:00:00")).status, 201);
  EXPECT_EQ(query_text("SELECT id FROM activities_activity"), "1");

  // Without any predictor folder it succeeds all the same.
  EXPECT_EQ(get("/system/init_db/").status, 202);
}

TEST_F(InitDbTest, AnUnreadableFixtureFailsBeforeAnythingIsDeleted) {
  insert_activities({{"2024-05-01 09:00:00"}});
  fs::remove(paths().fixture());
  auto r = get("/system/init_db/");
  EXPECT_EQ(r.status, 500);
  ASSERT_TRUE(r.is_json());
  EXPECT_TRUE(r.json().is_string());
  EXPECT_EQ(count_rows("activities_activity"), 1);
  EXPECT_EQ(count_rows("system_vkmeta"), 1);
}

}  // namespace
}  // namespace vk::testing

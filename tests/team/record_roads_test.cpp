// Every road by which a window or audio record enters a database passes the
// privacy rules, on the desktop program (SQLite) and on the collecting server
// (PostgreSQL, with the same rules file in its configuration): a record whose
// title a rule covers is stored screened, and no part of the covered title is
// left in either database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/system_test_support.h"
#include "team/accounts.h"
#include "team/schema.h"
#include "team/team_rig.h"

namespace vk::testing {
namespace {

// Titles the two rules cover: the first omitted, the second redacted.
constexpr const char* kOmittedTitle = "TOP-SECRET-合併計画";
constexpr const char* kRedactedTitle = "給与明細-2024";
// No stored text may hold any of these once the rules have screened a title.
const std::vector<std::string> kCoveredWords = {"TOP-SECRET", "合併計画", "給与明細"};

Json audio_body(const std::string& title) {
  return Json{{"start_time", "2024-05-01 00:00:00.0+0000"},
              {"end_time", "2024-05-01 00:10:00.0+0000"},
              {"duration", 600},
              {"start_app", "Teams"},
              {"start_title", title}};
}

enum class Store { kSqlite, kPostgres };

class RecordRoadsTest : public SystemTest {
 public:
  using SystemTest::insert_activity;
  using SystemTest::open_db;
  using SystemTest::patch_json;
  using SystemTest::post_json;
  using SystemTest::put_json;
  using SystemTest::query_text;

 protected:
  void SetUp() override {
    SystemTest::SetUp();
    ASSERT_EQ(post_json("/api/ext/privacy/rules/",
                        Json{{"name", "極秘"}, {"title_pattern", "TOP-SECRET"}, {"action", "omit"}})
                  .status,
              201);
    ASSERT_EQ(post_json("/api/ext/privacy/rules/",
                        Json{{"name", "給与"}, {"title_pattern", "給与明細"}, {"action", "redact"}})
                  .status,
              201);
    team::init_crypto();
    pg_db_ = std::make_unique<FreshDatabase>();
    pg_ = std::make_unique<pg::Connection>(pg_db_->connect());
    team::migrate_schema(*pg_);
    team::add_user(*pg_, "alice", "pw-Secret-42");
    team::TeamConfig config;
    config.port = 0;
    config.database = pg_db_->conninfo();
    config.secure_cookies = false;
    config.threads = 2;
    config.privacy_rules = paths().privacy_rules();
    team_ = std::make_unique<team::TeamServer>(config);
    team_->start();
    alice_ = std::make_unique<TeamClient>(team_->port());
    ASSERT_EQ(alice_->login("alice", "pw-Secret-42"), 200);
  }
  void TearDown() override {
    if (team_) team_->stop();
    team_.reset();
    pg_.reset();
    pg_db_.reset();
    SystemTest::TearDown();
  }

 public:
  TeamClient& alice() { return *alice_; }

  // A record of alice's with a title no rule covers, for the roads that change one.
  void post_harmless_team_record() {
    EXPECT_EQ(
        alice().post("api/Activity/", activity_body("2024-05-01 09:00:00", "harmless")).status,
        201);
  }

  // Runs `sql` on the collecting server's database.
  pg::Result pg(const std::string& sql) { return pg_->exec(sql); }

  int import_csv(const std::string& csv, const std::string& query = "") {
    const MultipartForm f = activity_file_form("log.csv", csv, "uploading", "1");
    return send("POST", "/api/Activity/file_upload/" + query, f.body(), f.content_type()).status;
  }

  int copy_table(const std::string& table, const std::string& sql) {
    const std::string path = upload_file(make_db("old.sqlite3", sql));
    return get("/system/tbmigrate/?file=" + q(path) + "&table=" + table).status;
  }

  void empty_both() {
    open_db().exec("DELETE FROM activities_activity; DELETE FROM activities_audioactivity;");
    pg("DELETE FROM activities_activity");
    pg("DELETE FROM activities_audioactivity");
  }

  // Every stored window and audio record of `store`, each as one text of
  // all its columns.
  std::vector<std::string> stored(Store store) {
    if (store == Store::kSqlite) {
      auto all = rows(
          "SELECT start_time, duration, distance_x, distance_y, strokes, scrolls, app, title "
          "FROM activities_activity");
      for (auto& r :
           rows("SELECT start_time, end_time, duration, start_app, start_title, longest_app, "
                "longest_title, another_app, another_title, selected, show_policy "
                "FROM activities_audioactivity")) {
        all.push_back(r);
      }
      return all;
    }
    auto r =
        pg("SELECT a::text FROM activities_activity a UNION ALL "
           "SELECT a::text FROM activities_audioactivity a");
    std::vector<std::string> all;
    for (int i = 0; i < r.rows(); ++i) all.emplace_back(r.text(i, 0));
    return all;
  }

 private:
  std::unique_ptr<FreshDatabase> pg_db_;
  std::unique_ptr<pg::Connection> pg_;
  std::unique_ptr<team::TeamServer> team_;
  std::unique_ptr<TeamClient> alice_;
};

// One road into a database: how a record titled `title` enters it; answers
// the HTTP status of the step that stores it.
struct Road {
  const char* name;
  Store store;
  std::function<int(RecordRoadsTest&, const std::string& title)> send;
};

std::string local_id(RecordRoadsTest& t, const char* table) {
  return t.query_text(std::string("SELECT id FROM ") + table).value_or("0");
}

std::string team_id(RecordRoadsTest& t, const char* table) {
  return std::string(t.pg(std::string("SELECT id FROM ") + table).text(0, 0));
}

const std::vector<Road>& roads() {
  static const std::vector<Road> all = {
      {"record post", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         return t.post_json("/api/Activity/", activity_body("2024-05-01 09:00:00", title)).status;
       }},
      {"bulk post", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         return t
             .post_json("/api/Activity/bulk/",
                        Json::array({activity_body("2024-05-01 09:00:00", title)}))
             .status;
       }},
      {"replace of a record (PUT)", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         t.insert_activity({"2024-05-01 09:00:00", 60, "harmless", "editor", 1.5, 0, 3, 4});
         return t
             .put_json("/api/Activity/" + local_id(t, "activities_activity") + "/",
                       activity_body("2024-05-01 09:00:00", title))
             .status;
       }},
      {"change of a record (PATCH)", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         t.insert_activity({"2024-05-01 09:00:00", 60, "harmless", "editor", 1.5, 0, 3, 4});
         return t
             .patch_json("/api/Activity/" + local_id(t, "activities_activity") + "/",
                         Json{{"title", title}})
             .status;
       }},
      {"audio record", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         return t.post_json("/api/AudioActivity/CreateActivity/", audio_body(title)).status;
       }},
      {"audio bulk post", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         return t
             .post_json("/api/AudioActivity/CreateActivity/bulk/", Json::array({audio_body(title)}))
             .status;
       }},
      {"change of an audio record", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         EXPECT_EQ(t.post_json("/api/AudioActivity/CreateActivity/", audio_body("harmless")).status,
                   201);
         return t
             .patch_json("/api/AudioActivity/UpdateActivity/" +
                             local_id(t, "activities_audioactivity") + "/",
                         Json{{"start_title", title}})
             .status;
       }},
      {"activity file import", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         return t.import_csv("2024-05-01 09:00:00.000000+0900,60,1.5,0,3,4,editor," + title +
                             "\r\n");
       }},
      {"audio file import", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         return t.import_csv(
             "2024-05-01 09:00:00.000000+0900,2024-05-01 09:10:00.000000+0900,600,Teams," + title +
                 "\r\n",
             "?table=audio");
       }},
      {"table copy", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         return t.copy_table("activities.Activity",
                             "DELETE FROM activities_activity; INSERT INTO activities_activity "
                             "(start_time, duration, distance_x, distance_y, strokes, scrolls, "
                             "app, title) VALUES ('2024-05-01 00:00:00', 60, 1.5, 0, 3, 4, "
                             "'editor', '" +
                                 title + "')");
       }},
      {"audio table copy", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         return t.copy_table("activities.AudioActivity",
                             "DELETE FROM activities_audioactivity; INSERT INTO "
                             "activities_audioactivity (start_time, end_time, duration, "
                             "start_app, start_title, longest_app, longest_title, selected, "
                             "show_policy) VALUES ('2024-05-01 00:00:00', '2024-05-01 00:10:00', "
                             "600, 'Teams', '" +
                                 title + "', 'editor', '" + title + "', 1, 0)");
       }},
      // A record stored before the rules existed, rewritten by applying them.
      {"privacy apply", Store::kSqlite,
       [](RecordRoadsTest& t, const std::string& title) {
         t.insert_activity({"2024-05-01 09:00:00", 60, title, "editor", 1.5, 0, 3, 4});
         t.open_db().exec(
             "INSERT INTO activities_audioactivity (start_time, end_time, duration, start_app, "
             "start_title, selected, show_policy) VALUES ('2024-05-01 00:00:00', "
             "'2024-05-01 00:10:00', 600, 'Teams', '" +
             title + "', 0, 0)");
         int status = 0;
         for (int rule : {1, 2}) {
           status =
               std::max(status, t.post_json("/api/ext/privacy/apply/", Json{{"id", rule}}).status);
         }
         return status;
       }},
      {"team record post", Store::kPostgres,
       [](RecordRoadsTest& t, const std::string& title) {
         return t.alice().post("api/Activity/", activity_body("2024-05-01 09:00:00", title)).status;
       }},
      {"team bulk post", Store::kPostgres,
       [](RecordRoadsTest& t, const std::string& title) {
         return t.alice()
             .post("api/Activity/bulk/", Json::array({activity_body("2024-05-01 09:00:00", title)}))
             .status;
       }},
      {"team replace of a record (PUT)", Store::kPostgres,
       [](RecordRoadsTest& t, const std::string& title) {
         t.post_harmless_team_record();
         return t.alice()
             .put("api/Activity/" + team_id(t, "activities_activity") + "/",
                  activity_body("2024-05-01 09:00:00", title))
             .status;
       }},
      {"team change of a record (PATCH)", Store::kPostgres,
       [](RecordRoadsTest& t, const std::string& title) {
         t.post_harmless_team_record();
         return t.alice()
             .patch("api/Activity/" + team_id(t, "activities_activity") + "/",
                    Json{{"title", title}})
             .status;
       }},
      {"team audio record", Store::kPostgres,
       [](RecordRoadsTest& t, const std::string& title) {
         return t.alice().post("api/AudioActivity/CreateActivity/", audio_body(title)).status;
       }},
      {"team audio bulk post", Store::kPostgres,
       [](RecordRoadsTest& t, const std::string& title) {
         return t.alice()
             .post("api/AudioActivity/CreateActivity/bulk/", Json::array({audio_body(title)}))
             .status;
       }},
  };
  return all;
}

TEST_F(RecordRoadsTest, EveryRoadStoresACoveredTitleOnlyScreenedInBothDatabases) {
  for (const Road& road : roads()) {
    for (const std::string title : {kOmittedTitle, kRedactedTitle}) {
      SCOPED_TRACE(std::string(road.name) + " with " + title);
      empty_both();
      ASSERT_LT(road.send(*this, title), 300);
      // The record was stored, as the rule made it, not refused or lost.
      const auto own = stored(road.store);
      ASSERT_FALSE(own.empty());
      EXPECT_THAT(own, ::testing::Contains(::testing::AnyOf(::testing::HasSubstr("非公開"),
                                                            ::testing::HasSubstr("blank"))));
      for (Store store : {Store::kSqlite, Store::kPostgres}) {
        for (const std::string& row : stored(store)) {
          for (const std::string& word : kCoveredWords) {
            EXPECT_THAT(row, ::testing::Not(::testing::HasSubstr(word)));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vk::testing

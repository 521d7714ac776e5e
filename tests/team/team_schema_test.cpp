// The schema's creation and migration, the refusals at start, and the
// accounts of the command line, against a real PostgreSQL.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "team/accounts.h"
#include "team/schema.h"
#include "team/team_rig.h"
#include "testing/temp_dir.h"

namespace vk::testing {
namespace {

struct Run {
  int status = -1;
  std::string output;  // standard output and error
};

// ve-karo-server with `args`, `input` on its standard input.
Run server_cli(const std::string& args, const std::string& input = "") {
  TempDir dir;
  write_text(dir / "input", input);
  const std::string cmd =
      std::string(VK_SERVER_BIN) + " " + args + " <" + (dir / "input").string() + " 2>&1";
  Run run;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  while (fgets(buf, sizeof buf, p)) run.output += buf;
  const int rc = pclose(p);
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return run;
}

class TeamSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    team::init_crypto();
    write_text(dir_ / "server.ini", "[server]\ndatabase = " + db_.conninfo() + "\n");
  }
  std::string config() const { return "--config " + (dir_ / "server.ini").string(); }
  std::int64_t count(const std::string& sql) {
    auto c = db_.connect();
    return c.exec(sql).int64(0, 0);
  }

  FreshDatabase db_;
  TempDir dir_;
};

TEST_F(TeamSchemaTest, AFreshDatabaseGetsTheSchemaOnceAndASecondStartChangesNothing) {
  auto c = db_.connect();
  EXPECT_EQ(team::schema_version(c), 0);
  EXPECT_EQ(team::migrate_schema(c), 0);
  EXPECT_EQ(team::schema_version(c), team::kSchemaVersion);
  team::add_user(c, "alice", "pw-Secret-42");
  EXPECT_EQ(team::migrate_schema(c), team::kSchemaVersion);
  EXPECT_EQ(count("SELECT count(*) FROM vk_user"), 1);
  // Every record table carries its owner.
  EXPECT_EQ(count("SELECT count(*) FROM information_schema.columns WHERE column_name = 'user_id' "
                  "AND table_name IN ('activities_activity', 'activities_audioactivity')"),
            2);
}

TEST_F(TeamSchemaTest, ANewerSchemaIsRefusedAndLeftAlone) {
  auto c = db_.connect();
  team::migrate_schema(c);
  c.exec("UPDATE vk_meta SET value = '99' WHERE key = 'schema_version'");
  EXPECT_THROW(team::migrate_schema(c), team::SchemaTooNew);
  auto run = server_cli(config());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("version 99, newer than this program"), std::string::npos)
      << run.output;
  EXPECT_EQ(team::schema_version(c), 99);
}

TEST_F(TeamSchemaTest, AnUnreachableDatabaseIsRefusedWithAClearMessage) {
  write_text(dir_ / "server.ini", "[server]\ndatabase = host=" + (dir_ / "no-server").string() +
                                      " dbname=vk password=s3cret connect_timeout=5\n");
  for (const char* args : {"", "user add alice"}) {
    auto run = server_cli(config() + " " + args, "pw-Secret-42\n");
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_NE(run.output.find("PostgreSQL is unreachable"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("s3cret"), std::string::npos) << run.output;
  }
  auto missing = server_cli("--config " + (dir_ / "none.ini").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("cannot read the configuration file"), std::string::npos);
}

TEST_F(TeamSchemaTest, ADatabaseLostWhileServingAnswers503SoThatWatchersTryAgain) {
  team::TeamConfig config;
  config.port = 0;
  config.database = "host=" + (dir_ / "gone").string() + " dbname=vk connect_timeout=2";
  config.secure_cookies = false;
  team::TeamServer server(config);
  server.start();
  TeamClient c(server.port());
  EXPECT_EQ(c.send("GET", "account/csrf/", std::nullopt, true).status, 200);
  auto r = c.send("POST", "api/Activity/", std::string("{}"), true);
  EXPECT_EQ(r.status, 503);
  EXPECT_TRUE(r.json().contains("detail"));
  server.stop();
}

TEST_F(TeamSchemaTest, AccountsAreManagedFromTheCommandLine) {
  auto add = server_cli(config() + " user add alice", "pw-Secret-42\n");
  ASSERT_EQ(add.status, 0) << add.output;
  auto c = db_.connect();
  auto hash = c.exec("SELECT password_hash FROM vk_user WHERE name = 'alice'");
  ASSERT_EQ(hash.rows(), 1);
  const std::string stored(hash.text(0, 0));
  EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
  EXPECT_EQ(stored.find("pw-Secret-42"), std::string::npos);
  EXPECT_TRUE(team::verify_password(stored, "pw-Secret-42"));
  EXPECT_FALSE(team::verify_password(stored, "pw-Secret-43"));

  struct Refusal {
    const char* args;
    const char* input;
    const char* says;
  } refusals[] = {
      {"user add alice", "another-password\n", "exists already"},
      {"user add bob", "short\n", "at least 8 characters"},
      {"user add 'b o b'", "pw-Secret-42\n", "letters, digits"},
      {"user passwd carol", "pw-Secret-42\n", "no user carol"},
      {"user remove carol", "", "no user carol"},
      {"user add bob", "", "no password"},
  };
  for (const auto& r : refusals) {
    auto run = server_cli(config() + " " + r.args, r.input);
    EXPECT_EQ(run.status, 1) << r.args;
    EXPECT_NE(run.output.find(r.says), std::string::npos) << r.args << ": " << run.output;
  }

  // A new password ends the user's sessions; removing the user deletes their
  // records. Another user's password, sessions and records stay as they were.
  ASSERT_EQ(server_cli(config() + " user add dave", "pw-Dave-4242\n").status, 0);
  for (const char* name : {"alice", "dave"}) {
    const auto id = std::to_string(team::find_user(c, name)->id);
    c.exec("INSERT INTO vk_session VALUES ($1, $2, 't', now() + interval '1 hour')",
           {std::string("h-") + name, id});
    c.exec(
        "INSERT INTO activities_activity (user_id, start_time, duration, distance_x, distance_y, "
        "strokes, scrolls, app, title) VALUES ($1, now(), 1, 0, 0, 0, 0, 'a', 't')",
        {id});
  }
  const std::string dave = std::to_string(team::find_user(c, "dave")->id);
  auto of_dave = [&](const std::string& table) {
    return count("SELECT count(*) FROM " + table + " WHERE user_id = " + dave);
  };
  ASSERT_EQ(server_cli(config() + " user passwd alice", "new-password-1\n").status, 0);
  EXPECT_EQ(count("SELECT count(*) FROM vk_session"), 1);
  EXPECT_EQ(of_dave("vk_session"), 1);
  EXPECT_TRUE(team::verify_password(team::find_user(c, "alice")->password_hash, "new-password-1"));
  EXPECT_TRUE(team::verify_password(team::find_user(c, "dave")->password_hash, "pw-Dave-4242"));
  ASSERT_EQ(server_cli(config() + " user remove alice").status, 0);
  EXPECT_EQ(count("SELECT count(*) FROM activities_activity"), 1);
  EXPECT_EQ(of_dave("activities_activity"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM vk_user"), 1);
  EXPECT_TRUE(team::find_user(c, "dave").has_value());
}

}  // namespace
}  // namespace vk::testing

#include "team/team_config.h"

#include <gtest/gtest.h>

namespace vk::team {
namespace {

TEST(TeamConfig, DefaultsFillWhatTheFileLeavesOut) {
  auto c = parse_team_config("[server]\ndatabase = dbname=vk\n", "f.ini");
  EXPECT_EQ(c.listen_address, "127.0.0.1");
  EXPECT_EQ(c.port, 9420);
  EXPECT_EQ(c.base_path, "/vx/");
  EXPECT_EQ(c.database, "dbname=vk");
  EXPECT_EQ(c.session_lifetime, std::chrono::hours(336));
  EXPECT_TRUE(c.secure_cookies);
  EXPECT_FALSE(c.behind_proxy);
  EXPECT_TRUE(c.privacy_rules.empty());
}

TEST(TeamConfig, EveryKeyIsRead) {
  auto c = parse_team_config(
      "[server]\nlisten_address = 0.0.0.0\nport = 8000\nbase_path = /team/\n"
      "database = host=/run/pg dbname=vk\nsession_lifetime_hours = 8\nsecure_cookies = no\n"
      "threads = 32\nbehind_proxy = yes\nprivacy_rules = /etc/ve-karo/privacy_rules.json\n",
      "f.ini");
  EXPECT_EQ(c.listen_address, "0.0.0.0");
  EXPECT_EQ(c.port, 8000);
  EXPECT_EQ(c.base_path, "/team/");
  EXPECT_EQ(c.database, "host=/run/pg dbname=vk");
  EXPECT_EQ(c.session_lifetime, std::chrono::hours(8));
  EXPECT_FALSE(c.secure_cookies);
  EXPECT_EQ(c.threads, 32);
  EXPECT_TRUE(c.behind_proxy);
  EXPECT_EQ(c.privacy_rules, "/etc/ve-karo/privacy_rules.json");
}

TEST(TeamConfig, BadFilesAreRefusedNamingTheKey) {
  struct Case {
    const char* text;
    const char* names;
  } cases[] = {
      {"[server]\n", "database"},
      {"[other]\ndatabase = x\n", "[server]"},
      {"[server]\ndatabase = x\nport = 70000\n", "port"},
      {"[server]\ndatabase = x\nport = eighty\n", "port"},
      {"[server]\ndatabase = x\nbase_path = vx\n", "base_path"},
      {"[server]\ndatabase = x\nsecure_cookies = maybe\n", "secure_cookies"},
      {"[server]\ndatabase = x\nsession_lifetime_hours = 0\n", "session_lifetime_hours"},
      {"database = x\n", "f.ini"},
  };
  for (const auto& k : cases) {
    try {
      parse_team_config(k.text, "f.ini");
      ADD_FAILURE() << "accepted: " << k.text;
    } catch (const ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(k.names), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(load_team_config("/nonexistent/server.ini"), ConfigError);
}

TEST(TeamConfig, PasswordsAreLeftOutOfMessages) {
  EXPECT_EQ(without_password("host=db password=s3cret dbname=vk"),
            "host=db password=*** dbname=vk");
  EXPECT_EQ(without_password("host=db password='a b' dbname=vk"), "host=db password=*** dbname=vk");
  EXPECT_EQ(without_password("postgresql://vk:s3cret@db/vk"), "postgresql://vk:***@db/vk");
  EXPECT_EQ(without_password("host=db dbname=vk"), "host=db dbname=vk");
}

}  // namespace
}  // namespace vk::team

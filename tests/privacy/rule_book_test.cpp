// The stored rule file and its reloading by readers in other processes.
#include "privacy/rule_book.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "testing/temp_dir.h"

namespace vk::privacy {
namespace {

PrivacyRule title_rule(std::int64_t id, const std::string& pattern) {
  PrivacyRule r;
  r.id = id;
  r.title_pattern = pattern;
  return r;
}

bool redacts(RuleSource& source, const std::string& title) {
  std::string app = "editor", t = title;
  return screen(*source.rules(), app, t) == Outcome::kRedacted;
}

TEST(RuleBookTest, AMissingFileHoldsNoRules) {
  testing::TempDir dir;
  EXPECT_TRUE(read_rule_book(dir.path() / "config" / "privacy_rules.json").rules.empty());
  RuleSource source(dir.path() / "none.json");
  EXPECT_TRUE(source.rules()->empty());
}

TEST(RuleBookTest, WrittenRulesReadBackInOrderWithTheNextId) {
  testing::TempDir dir;
  const auto path = dir.path() / "config" / "privacy_rules.json";
  RuleBook book{{title_rule(4, "b"), title_rule(2, "a")}, 5};
  write_rule_book(path, book);
  RuleBook read = read_rule_book(path);
  EXPECT_EQ(read.rules, book.rules);
  EXPECT_EQ(read.next_id, 5);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::group_read,
            std::filesystem::perms::none);
}

TEST(RuleBookTest, ASourceFollowsChangesWrittenByAnotherWriter) {
  testing::TempDir dir;
  const auto path = dir.path() / "privacy_rules.json";
  RuleSource reader(path);
  EXPECT_FALSE(redacts(reader, "bank"));
  write_rule_book(path, RuleBook{{title_rule(1, "bank")}, 2});
  EXPECT_TRUE(redacts(reader, "bank"));
  write_rule_book(path, RuleBook{{title_rule(1, "bank"), title_rule(2, "salary-and-more")}, 3});
  EXPECT_TRUE(redacts(reader, "salary-and-more"));
  std::filesystem::remove(path);
  EXPECT_FALSE(redacts(reader, "bank"));
}

TEST(RuleBookTest, ADamagedFileKeepsTheLastRules) {
  testing::TempDir dir;
  const auto path = dir.path() / "privacy_rules.json";
  write_rule_book(path, RuleBook{{title_rule(1, "bank")}, 2});
  RuleSource reader(path);
  EXPECT_TRUE(redacts(reader, "bank"));
  write_file_atomic(path, "{not json at all, and longer than before}");
  EXPECT_TRUE(redacts(reader, "bank"));
}

TEST(RuleBookTest, StoringRefusesAnUnusableRuleAndWritesNothing) {
  testing::TempDir dir;
  const auto path = dir.path() / "privacy_rules.json";
  RuleSource source(path);
  EXPECT_THROW(source.store(RuleBook{{title_rule(1, "(")}, 2}), std::exception);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vk::privacy

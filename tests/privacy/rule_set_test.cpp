// Privacy rules: which windows they cover and what screen() leaves of them.
#include "privacy/rule_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "common/json.h"

namespace vk::privacy {
namespace {

PrivacyRule rule(std::string app, std::string title, Action action = Action::kRedact) {
  PrivacyRule r;
  r.id = 1;
  r.app_pattern = std::move(app);
  r.title_pattern = std::move(title);
  r.action = action;
  return r;
}

struct Case {
  const char* name;
  PrivacyRule rule;
  std::string app, title;
  Subject subject;
  Outcome outcome;
  std::string app_after, title_after;
};

TEST(PrivacyScreenTest, RulesCoverWindowsByApplicationTitleOrBoth) {
  const std::string nfd_ga = "\xE3\x81\x8B\xE3\x82\x99";  // か + combining dakuten
  const std::vector<Case> cases = {
      {"title pattern anywhere in the title", rule("", "銀行"), "firefox", "ログイン - 銀行 - Web",
       Subject::kWindowRecord, Outcome::kRedacted, "firefox", "非公開"},
      {"title pattern that is not there", rule("", "銀行"), "firefox", "ニュース",
       Subject::kWindowRecord, Outcome::kKept, "firefox", "ニュース"},
      {"application pattern alone", rule("keepass", "", Action::kOmit), "keepassxc", "db.kdbx",
       Subject::kWindowRecord, Outcome::kOmitted, "blank", "blank"},
      {"both patterns must match", rule("slack", "DM"), "firefox", "DM with Ann",
       Subject::kWindowRecord, Outcome::kKept, "firefox", "DM with Ann"},
      {"both patterns matching", rule("slack", "DM"), "slack", "DM with Ann",
       Subject::kWindowRecord, Outcome::kRedacted, "slack", "非公開"},
      {"a regular expression", rule("", "^Inbox \\(\\d+\\)"), "thunderbird", "Inbox (12)",
       Subject::kWindowRecord, Outcome::kRedacted, "thunderbird", "非公開"},
      {"case matters as for keywords", rule("", "secret"), "editor", "SECRET.txt",
       Subject::kWindowRecord, Outcome::kKept, "editor", "SECRET.txt"},
      {"an inline flag ignores case", rule("", "(?i)secret"), "editor", "SECRET.txt",
       Subject::kWindowRecord, Outcome::kRedacted, "editor", "非公開"},
      {"decomposed writing matches a composed pattern", rule("", "が"), "editor",
       "ファイル" + nfd_ga, Subject::kWindowRecord, Outcome::kRedacted, "editor", "非公開"},
      {"a line break does not hide the rest of a title", rule("", "password"), "term",
       "ssh host\npassword prompt", Subject::kWindowRecord, Outcome::kRedacted, "term", "非公開"},
      {"a blank period is never changed", rule("", "blank", Action::kOmit), "blank", "blank",
       Subject::kWindowRecord, Outcome::kKept, "blank", "blank"},
      {"an omitted label keeps no text of the window", rule("zoom", "", Action::kOmit), "zoom",
       "Meeting with HR", Subject::kLabel, Outcome::kOmitted, "非公開", "非公開"},
      {"a redacted label keeps the application", rule("zoom", ""), "zoom", "Meeting with HR",
       Subject::kLabel, Outcome::kRedacted, "zoom", "非公開"},
  };
  for (const auto& c : cases) {
    RuleSet rules({c.rule});
    std::string app = c.app, title = c.title;
    EXPECT_EQ(screen(rules, app, title, c.subject), c.outcome) << c.name;
    EXPECT_EQ(app, c.app_after) << c.name;
    EXPECT_EQ(title, c.title_after) << c.name;
  }
}

TEST(PrivacyScreenTest, TheFirstEnabledRuleDecides) {
  PrivacyRule off = rule("", "plan", Action::kOmit);
  off.enabled = false;
  PrivacyRule redact = rule("", "plan");
  redact.replacement = "(伏せ字)";
  PrivacyRule omit = rule("", "plan", Action::kOmit);
  RuleSet rules({off, redact, omit});
  std::string app = "editor", title = "plan.md";
  EXPECT_EQ(screen(rules, app, title), Outcome::kRedacted);
  EXPECT_EQ(title, "(伏せ字)");
}

TEST(PrivacyScreenTest, APatternThatBacktracksWithoutEndCoversTheWindowAndIsCounted) {
  // "(a+)+$" on a run of a's that ends otherwise: the matcher gives up at
  // its limits in milliseconds, and keeping the title out is the safe side.
  RuleSet rules({rule("", "(a+)+$", Action::kOmit)});
  std::string app = "editor", title = std::string(40, 'a') + "!";
  EXPECT_EQ(screen(rules, app, title), Outcome::kOmitted);
  EXPECT_EQ(title, kBlank);
  EXPECT_EQ(rules.too_costly(), 1u);
  // A title it settles quickly is matched as always.
  std::string other_app = "editor", other_title = "ab";
  EXPECT_EQ(screen(rules, other_app, other_title), Outcome::kKept);
  EXPECT_EQ(rules.too_costly(), 1u);
}

TEST(PrivacyScreenTest, NoRulesKeepEverything) {
  RuleSet rules;
  std::string app = "editor", title = "anything";
  EXPECT_EQ(screen(rules, app, title), Outcome::kKept);
  EXPECT_TRUE(rules.empty());
}

TEST(PrivacyRuleTest, UnusableRulesAreRefusedWithAReason) {
  const std::vector<std::pair<const char*, Json>> cases = {
      {"no pattern", Json{{"action", "omit"}}},
      {"unknown action", Json{{"title_pattern", "x"}, {"action", "hide"}}},
      {"pattern that does not compile", Json{{"title_pattern", "(unclosed"}}},
      {"pattern not a text", Json{{"title_pattern", 5}}},
      {"empty replacement", Json{{"title_pattern", "x"}, {"replacement", ""}}},
      {"enabled not a boolean", Json{{"title_pattern", "x"}, {"enabled", "yes"}}},
      {"overlong pattern", Json{{"title_pattern", std::string(2000, 'a')}}},
      {"not an object", Json::array({1})},
  };
  for (const auto& [name, body] : cases) {
    EXPECT_THROW(rule_from_json(body), InvalidInput) << name;
  }
}

TEST(PrivacyRuleTest, AChangeKeepsTheMembersNotSent) {
  PrivacyRule stored = rule("slack", "DM", Action::kOmit);
  stored.name = "チャット";
  PrivacyRule changed = rule_from_json(Json{{"enabled", false}}, stored);
  EXPECT_FALSE(changed.enabled);
  EXPECT_EQ(changed.name, "チャット");
  EXPECT_EQ(changed.action, Action::kOmit);
  PrivacyRule read = rule_from_json(to_json(stored));
  EXPECT_EQ(read.id, 0);  // ids are the store's, never a client's
  read.id = stored.id;
  EXPECT_EQ(read, stored);
}

}  // namespace
}  // namespace vk::privacy

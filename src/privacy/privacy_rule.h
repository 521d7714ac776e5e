// A privacy rule: which windows it covers and what is kept of them.
//
// A rule covers a window when its application pattern (if any) matches the
// application and its title pattern (if any) matches the title. A pattern has
// the syntax of a category keyword (a regular expression, PCRE2 with Unicode
// properties, matched anywhere in the text, composed and decomposed writing
// alike). A rule has at least one pattern.
//
//   kOmit    the stretch is not stored: it is kept as a blank period, so the
//            time stays accounted for without naming the window
//   kRedact  the application is stored, the title replaced by `replacement`
#pragma once

#include <cstdint>
#include <string>

#include "common/json.h"

namespace vk::privacy {

enum class Action { kOmit, kRedact };

// The text that stands in for a redacted title unless the rule names another.
inline constexpr const char* kDefaultReplacement = "非公開";
// The longest pattern or text a rule may hold, in bytes.
inline constexpr std::size_t kMaxRuleText = 1024;

struct PrivacyRule {
  std::int64_t id = 0;
  std::string name;
  std::string app_pattern;    // empty: any application
  std::string title_pattern;  // empty: any title
  Action action = Action::kRedact;
  std::string replacement = kDefaultReplacement;
  bool enabled = true;

  friend bool operator==(const PrivacyRule&, const PrivacyRule&) = default;
};

// "omit" or "redact".
const char* action_name(Action action);

// The rule's JSON object:
//   {"id", "name", "app_pattern", "title_pattern", "action", "replacement",
//    "enabled"}
Json to_json(const PrivacyRule& rule);

// Reads a rule sent by a client. Members left out keep their values in
// `base` (the stored rule for a change, a new default rule otherwise); the id
// is never read. Throws InvalidInput (a Japanese message) for a member of the
// wrong type, an unknown action, a rule without any pattern, a pattern that
// does not compile, an empty replacement or a text over kMaxRuleText.
PrivacyRule rule_from_json(const Json& body, PrivacyRule base = {});

// Throws InvalidInput as above when `rule` cannot be used.
void check_rule(const PrivacyRule& rule);

}  // namespace vk::privacy

#include "privacy/rule_set.h"

#include <algorithm>
#include <optional>

#include "patterns/keyword_pattern.h"

namespace vk::privacy {
namespace {

std::unique_ptr<patterns::Regex> compile(const std::string& pattern) {
  if (pattern.empty()) return nullptr;
  return std::make_unique<patterns::Regex>(*patterns::getRegex({pattern}, {}));
}

// `text` with its line breaks as spaces; the pattern's "." stops at them.
std::string_view one_line(std::string_view text, std::string& buffer) {
  if (text.find_first_of("\r\n") == std::string_view::npos) return text;
  buffer.assign(text);
  std::replace_if(
      buffer.begin(), buffer.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return buffer;
}

bool is_blank(std::string_view app, std::string_view title) {
  return app == kBlank && title == kBlank;
}

Outcome apply(const PrivacyRule& rule, std::string& app, std::string& title, Subject subject) {
  if (rule.action == Action::kRedact) {
    title = rule.replacement;
    return Outcome::kRedacted;
  }
  if (subject == Subject::kWindowRecord) {
    app = kBlank;
    title = kBlank;
  } else {
    app = rule.replacement;
    title = rule.replacement;
  }
  return Outcome::kOmitted;
}

}  // namespace

struct RuleSet::Compiled {
  const PrivacyRule* rule;
  std::unique_ptr<patterns::Regex> app, title;

  // A match given up at the limits counts as covering, and is counted.
  bool covers(std::string_view a, std::string_view t, std::atomic<std::uint64_t>& costly) const {
    std::string buffer;
    for (const auto& [pattern, text] : {std::pair{app.get(), a}, std::pair{title.get(), t}}) {
      if (!pattern) continue;
      const patterns::Match m = pattern->match(one_line(text, buffer));
      if (m == patterns::Match::kNo) return false;
      if (m == patterns::Match::kTooCostly) ++costly;
    }
    return true;
  }
};

RuleSet::RuleSet() = default;

RuleSet::RuleSet(std::vector<PrivacyRule> rules) : rules_(std::move(rules)) {
  for (const auto& rule : rules_) {
    check_rule(rule);
    if (!rule.enabled) continue;
    compiled_.push_back(std::make_unique<Compiled>(
        Compiled{&rule, compile(rule.app_pattern), compile(rule.title_pattern)}));
  }
}

RuleSet::~RuleSet() = default;

const PrivacyRule* RuleSet::match(std::string_view app, std::string_view title) const {
  if (compiled_.empty()) return nullptr;
  std::lock_guard lock(match_mutex_);
  for (const auto& c : compiled_) {
    if (c->covers(app, title, too_costly_)) return c->rule;
  }
  return nullptr;
}

Outcome screen(const RuleSet& rules, std::string& app, std::string& title, Subject subject) {
  if (is_blank(app, title)) return Outcome::kKept;
  const PrivacyRule* rule = rules.match(app, title);
  if (!rule) return Outcome::kKept;
  return apply(*rule, app, title, subject);
}

}  // namespace vk::privacy

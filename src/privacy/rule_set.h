// A set of privacy rules compiled for matching, and screen(): the one place
// where a window's application and title are checked against the rules before
// anything of them is stored or written.
//
// Thread rule: a RuleSet is immutable once built and may be shared; matching
// is serialised inside (the compiled patterns own their match data).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/privacy_rule.h"

namespace vk::patterns {
class Regex;
}

namespace vk::privacy {

// The application and title of a blank period.
inline constexpr const char* kBlank = "blank";

class RuleSet {
 public:
  RuleSet();  // no rules
  // Compiles the enabled rules, in their order. Throws InvalidInput (see
  // check_rule) for a rule that cannot be used.
  explicit RuleSet(std::vector<PrivacyRule> rules);
  ~RuleSet();
  RuleSet(const RuleSet&) = delete;
  RuleSet& operator=(const RuleSet&) = delete;

  // The first enabled rule that covers the window, or null. Line breaks in
  // the texts are matched as spaces, so a pattern sees a title whole. A
  // pattern whose match is given up at the matcher's limits (see
  // patterns::Regex) covers the window: keeping a text out is the safe side.
  const PrivacyRule* match(std::string_view app, std::string_view title) const;

  // How many matches of this set were given up at the matcher's limits and
  // so taken as covering.
  std::uint64_t too_costly() const { return too_costly_; }

  const std::vector<PrivacyRule>& rules() const { return rules_; }
  bool empty() const { return compiled_.empty(); }

 private:
  struct Compiled;
  std::vector<PrivacyRule> rules_;
  std::vector<std::unique_ptr<Compiled>> compiled_;  // the enabled rules
  mutable std::mutex match_mutex_;                   // guards the match data of compiled_
  mutable std::atomic<std::uint64_t> too_costly_{0};
};

// What screen() did to a window.
enum class Outcome { kKept, kRedacted, kOmitted };

// What the screened texts are.
enum class Subject {
  // A window record: an omitted one becomes a blank period (app and title
  // "blank"); the caller clears its input counters.
  kWindowRecord,
  // The window label of an audio record: the sound stretch stays, an omitted
  // label gets the rule's replacement text for both application and title.
  kLabel,
};

// Applies the first rule of `rules` that covers (app, title), in place:
// kRedact replaces the title by the rule's replacement; kOmit as `subject`
// says. A blank period is never changed.
Outcome screen(const RuleSet& rules, std::string& app, std::string& title,
               Subject subject = Subject::kWindowRecord);

}  // namespace vk::privacy

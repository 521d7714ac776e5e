#include "activities/modules/privacy_screen.h"

#include "privacy/rule_book.h"

namespace vk::activities {
namespace {

bool is_text(const Json& record, const char* member) {
  auto it = record.find(member);
  return it != record.end() && it->is_string();
}

void screen_pair(const privacy::RuleSet& rules, Json& record, const char* app_member,
                 const char* title_member) {
  if (!is_text(record, app_member) || !is_text(record, title_member)) return;
  std::string app = record[app_member].get<std::string>();
  std::string title = record[title_member].get<std::string>();
  if (privacy::screen(rules, app, title, privacy::Subject::kLabel) == privacy::Outcome::kKept) {
    return;
  }
  record[app_member] = std::move(app);
  record[title_member] = std::move(title);
}

}  // namespace

std::shared_ptr<const privacy::RuleSet> entry_rules(const AppPaths& paths) {
  return privacy::rule_source(paths.privacy_rules()).rules();
}

privacy::Outcome screen_activity_texts(const privacy::RuleSet& rules, std::string& app,
                                       std::string& title) {
  return privacy::screen(rules, app, title, privacy::Subject::kWindowRecord);
}

void screen_activity_body(const privacy::RuleSet& rules, Json& record) {
  if (rules.empty() || !record.is_object()) return;
  if (!is_text(record, "app") || !is_text(record, "title")) return;
  std::string app = record["app"].get<std::string>();
  std::string title = record["title"].get<std::string>();
  const auto outcome = screen_activity_texts(rules, app, title);
  if (outcome == privacy::Outcome::kKept) return;
  record["app"] = std::move(app);
  record["title"] = std::move(title);
  if (outcome == privacy::Outcome::kOmitted) {
    // Also when a change leaves them out: nothing done in the window stays.
    for (const char* counter : {"distance_x", "distance_y", "strokes", "scrolls"}) {
      record[counter] = 0;
    }
  }
}

void screen_audio_body(const privacy::RuleSet& rules, Json& record) {
  if (rules.empty() || !record.is_object()) return;
  screen_pair(rules, record, "start_app", "start_title");
  screen_pair(rules, record, "longest_app", "longest_title");
  screen_pair(rules, record, "another_app", "another_title");
}

}  // namespace vk::activities

#include "activities/storage/activity_writer.h"

#include <stdexcept>

#include "activities/storage/tables.h"
#include "common/text.h"
#include "privacy/rule_set.h"

namespace vk::activities {
namespace {

struct Pair {
  const char* app;
  const char* title;
};

constexpr Pair kWindowPair{"app", "title"};
constexpr Pair kAudioPairs[] = {{"start_app", "start_title"},
                                {"longest_app", "longest_title"},
                                {"another_app", "another_title"}};
constexpr const char* kCounters[] = {"distance_x", "distance_y", "strokes", "scrolls"};

std::vector<Pair> pairs_of(RecordTable table) {
  if (table == RecordTable::kActivity) return {kWindowPair};
  return {std::begin(kAudioPairs), std::end(kAudioPairs)};
}

const std::string* text_in(const RowValues& row, const char* column) {
  const db::Value* v = row.find(column);
  return v ? std::get_if<std::string>(v) : nullptr;
}

// Screens one pair of `row`; answers the outcome (kKept when the pair is not
// two texts).
privacy::Outcome screen_pair(const privacy::RuleSet& rules, RowValues& row, const Pair& pair,
                             privacy::Subject subject) {
  const std::string* app = text_in(row, pair.app);
  const std::string* title = text_in(row, pair.title);
  if (!app || !title) return privacy::Outcome::kKept;
  std::string new_app = *app, new_title = *title;
  const auto outcome = privacy::screen(rules, new_app, new_title, subject);
  if (outcome == privacy::Outcome::kKept) return outcome;
  // A rule's replacement may be longer than the column holds.
  row.set(pair.app, std::string(text::first_chars(new_app, kAppChars)));
  row.set(pair.title, std::string(text::first_chars(new_title, kTitleChars)));
  return outcome;
}

}  // namespace

const char* table_name(RecordTable table) {
  return table == RecordTable::kActivity ? kActivityTable : kAudioActivityTable;
}

const db::Value* RowValues::find(std::string_view column) const {
  for (const auto& [c, v] : columns) {
    if (c == column) return &v;
  }
  return nullptr;
}

void RowValues::set(std::string_view column, db::Value value) {
  for (auto& [c, v] : columns) {
    if (c == column) {
      v = std::move(value);
      return;
    }
  }
  columns.emplace_back(std::string(column), std::move(value));
}

ActivityWriter::ActivityWriter(std::shared_ptr<const privacy::RuleSet> rules)
    : rules_(std::move(rules)) {
  if (!rules_) throw std::invalid_argument("ActivityWriter: no rule set");
}

ActivityWriter::~ActivityWriter() = default;

void ActivityWriter::screen(RecordTable table, RowValues& row) const {
  if (rules_->empty()) return;
  if (table == RecordTable::kAudioActivity) {
    for (const Pair& p : kAudioPairs) screen_pair(*rules_, row, p, privacy::Subject::kLabel);
    return;
  }
  if (screen_pair(*rules_, row, kWindowPair, privacy::Subject::kWindowRecord) ==
      privacy::Outcome::kOmitted) {
    for (const char* counter : kCounters) row.set(counter, std::int64_t{0});
  }
}

std::int64_t ActivityWriter::insert(RecordTable table, RowValues& row) {
  screen(table, row);
  return store_new(table, {row}).at(0);
}

std::vector<std::int64_t> ActivityWriter::insert_all(RecordTable table,
                                                     std::vector<RowValues>& rows) {
  for (auto& row : rows) screen(table, row);
  if (rows.empty()) return {};
  return store_new(table, rows);
}

bool ActivityWriter::update(RecordTable table, std::int64_t id, RowValues& changes) {
  for (const Pair& p : pairs_of(table)) {
    const bool has_app = changes.find(p.app), has_title = changes.find(p.title);
    if (has_app == has_title) continue;
    const char* missing = has_app ? p.title : p.app;
    if (auto stored = stored_text(table, id, missing)) changes.set(missing, std::move(*stored));
  }
  screen(table, changes);
  if (changes.columns.empty()) return true;
  return store_changes(table, id, changes);
}

}  // namespace vk::activities

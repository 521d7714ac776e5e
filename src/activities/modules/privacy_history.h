// One privacy rule against the stored history: how much of it the rule
// covers, and applying it to the past.
//
// A window record is covered when the rule covers its application and title
// (blank periods never are); an audio record when the rule covers one of its
// window labels. Times are the records' durations in seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "common/sqlite.h"
#include "privacy/privacy_rule.h"

namespace vk::activities {

// A window the rule covers, with what it becomes.
struct CoveredWindow {
  std::string app, title;          // as stored
  std::string new_app, new_title;  // after the rule
  std::int64_t records = 0;
  std::int64_t seconds = 0;
};

struct HistoryCoverage {
  std::int64_t activity_records = 0;
  std::int64_t activity_seconds = 0;
  std::int64_t audio_records = 0;
  std::int64_t audio_seconds = 0;
  // Distinct windows (or audio labels) taken as covered because matching
  // them was given up at the matcher's limits (a pattern that backtracks
  // without end): keeping them out is the safe side, but the rule should be
  // written otherwise.
  std::int64_t too_costly_windows = 0;
  // The covered windows, most time first, at most the number asked for.
  std::vector<CoveredWindow> windows;
};

// What `rule` covers among the records that start at `since` or later (all
// when absent). The rule is used whether it is enabled or not. Reads only.
// Throws InvalidInput for a rule that cannot be used.
HistoryCoverage cover_history(db::Connection& db, const privacy::PrivacyRule& rule,
                              std::optional<Instant> since, std::size_t max_windows);

// Applies `rule` to every stored record it covers, in one transaction: a
// redacting rule replaces the titles, an omitting one turns window records
// into blank periods of the same times (counters zero) and replaces the
// labels of audio records. Deleted text is overwritten in the file (secure
// delete). Answers what was covered. The caller then compacts the file
// (compact_database), outside the transaction.
HistoryCoverage apply_to_history(db::Connection& db, const privacy::PrivacyRule& rule);

// Rebuilds the database file without free pages (VACUUM) and empties its
// write-ahead log, so that no page of text that was replaced remains in
// either file. Needs no other connection to be reading or writing. Throws
// std::runtime_error when the log could not be emptied.
void compact_database(db::Connection& db);

}  // namespace vk::activities

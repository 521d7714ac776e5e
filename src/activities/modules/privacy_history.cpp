#include "activities/modules/privacy_history.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "activities/storage/sqlite_activity_writer.h"
#include "activities/storage/tables.h"
#include "privacy/rule_set.h"

namespace vk::activities {
namespace {

using privacy::Outcome;
using privacy::Subject;

struct Screened {
  Outcome outcome;
  std::string app, title;
};

// A window's texts as stored.
struct Texts {
  std::string app, title;
};

// `rule` alone, enabled: previews and applying use a rule whether it is
// enabled or not.
std::vector<privacy::PrivacyRule> one_rule(privacy::PrivacyRule rule) {
  rule.enabled = true;
  return {std::move(rule)};
}

// Screens each distinct pair once: a year holds few distinct windows.
class PairScreen {
 public:
  explicit PairScreen(const privacy::PrivacyRule& rule) : rules_(one_rule(rule)) {}

  const Screened& operator()(const std::string& app, const std::string& title, Subject subject) {
    auto key = std::make_tuple(app, title, subject);
    auto it = seen_.find(key);
    if (it != seen_.end()) return it->second;
    Screened s{Outcome::kKept, app, title};
    const auto costly_before = rules_.too_costly();
    s.outcome = privacy::screen(rules_, s.app, s.title, subject);
    if (rules_.too_costly() != costly_before) ++too_costly_;
    return seen_.emplace(std::move(key), std::move(s)).first->second;
  }
  // The distinct pairs decided at the matcher's limits.
  std::int64_t too_costly() const { return too_costly_; }

 private:
  privacy::RuleSet rules_;
  std::map<std::tuple<std::string, std::string, Subject>, Screened> seen_;
  std::int64_t too_costly_ = 0;
};

constexpr const char* kAudioPairs[3][2] = {{"start_app", "start_title"},
                                           {"longest_app", "longest_title"},
                                           {"another_app", "another_title"}};

std::string since_clause(const std::optional<Instant>& since) {
  return since ? " WHERE \"start_time\" >= ?" : "";
}

// Calls `window(id, duration, app, title, screened)` for each covered window
// record and `audio(id, duration, labels)` for each covered audio record, with
// the stored texts of its covered labels (of the start_, longest_ and
// another_ pairs, in that order).
// Answers the distinct pairs decided at the matcher's limits.
template <typename OnWindow, typename OnAudio>
std::int64_t scan(db::Connection& db, const privacy::PrivacyRule& rule,
                  std::optional<Instant> since, OnWindow window, OnAudio audio) {
  PairScreen screen(rule);
  {
    auto st = db.prepare("SELECT \"id\", \"duration\", \"app\", \"title\" FROM " +
                         db::quote_ident(kActivityTable) + since_clause(since));
    if (since) st.bind(1, format_stored(*since));
    while (st.step()) {
      if (st.is_null(2) || st.is_null(3)) continue;
      const std::string app = st.get_text(2), title = st.get_text(3);
      const Screened& s = screen(app, title, Subject::kWindowRecord);
      if (s.outcome == Outcome::kKept) continue;
      window(st.get_int(0), st.get_int(1), app, title, s);
    }
  }
  auto st = db.prepare(
      "SELECT \"id\", \"duration\", \"start_app\", \"start_title\", \"longest_app\", "
      "\"longest_title\", \"another_app\", \"another_title\" FROM " +
      db::quote_ident(kAudioActivityTable) + since_clause(since));
  if (since) st.bind(1, format_stored(*since));
  while (st.step()) {
    std::vector<std::optional<Texts>> labels(3);
    bool covered = false;
    for (int p = 0; p < 3; ++p) {
      const int a = 2 + 2 * p, t = a + 1;
      if (st.is_null(a) || st.is_null(t)) continue;
      Texts stored{st.get_text(a), st.get_text(t)};
      const Screened& s = screen(stored.app, stored.title, Subject::kLabel);
      if (s.outcome == Outcome::kKept) continue;
      labels[p] = std::move(stored);
      covered = true;
    }
    if (covered) audio(st.get_int(0), st.get_int(1), labels);
  }
  return screen.too_costly();
}

void add_window(HistoryCoverage& c, std::map<std::pair<std::string, std::string>, size_t>& index,
                std::int64_t duration, const std::string& app, const std::string& title,
                const Screened& s) {
  ++c.activity_records;
  c.activity_seconds += duration;
  auto [it, added] = index.emplace(std::pair{app, title}, c.windows.size());
  if (added) c.windows.push_back(CoveredWindow{app, title, s.app, s.title, 0, 0});
  auto& w = c.windows[it->second];
  ++w.records;
  w.seconds += duration;
}

HistoryCoverage covered(
    db::Connection& db, const privacy::PrivacyRule& rule, std::optional<Instant> since,
    const std::function<void(std::int64_t, const Texts&)>& on_window,
    const std::function<void(std::int64_t, const std::vector<std::optional<Texts>>&)>& on_audio) {
  HistoryCoverage c;
  std::map<std::pair<std::string, std::string>, size_t> index;
  c.too_costly_windows = scan(
      db, rule, since,
      [&](std::int64_t id, std::int64_t duration, const std::string& app, const std::string& title,
          const Screened& s) {
        add_window(c, index, duration, app, title, s);
        if (on_window) on_window(id, Texts{app, title});
      },
      [&](std::int64_t id, std::int64_t duration, const std::vector<std::optional<Texts>>& l) {
        ++c.audio_records;
        c.audio_seconds += duration;
        if (on_audio) on_audio(id, l);
      });
  std::stable_sort(
      c.windows.begin(), c.windows.end(),
      [](const CoveredWindow& a, const CoveredWindow& b) { return a.seconds > b.seconds; });
  return c;
}

}  // namespace

HistoryCoverage cover_history(db::Connection& db, const privacy::PrivacyRule& rule,
                              std::optional<Instant> since, std::size_t max_windows) {
  HistoryCoverage c = covered(db, rule, since, nullptr, nullptr);
  if (c.windows.size() > max_windows) c.windows.resize(max_windows);
  return c;
}

HistoryCoverage apply_to_history(db::Connection& db, const privacy::PrivacyRule& rule) {
  db.exec("PRAGMA secure_delete = ON");
  db::Transaction tx(db);
  // The covered rows are written back as stored: the writer screens them.
  SqliteActivityWriter writer(db, std::make_shared<const privacy::RuleSet>(one_rule(rule)));
  std::vector<std::pair<std::int64_t, RowValues>> windows, audios;
  // Collected first: the rows are not changed under the reading statement.
  HistoryCoverage c = covered(
      db, rule, std::nullopt,
      [&](std::int64_t id, const Texts& t) {
        windows.emplace_back(id, RowValues{{{"app", t.app}, {"title", t.title}}});
      },
      [&](std::int64_t id, const std::vector<std::optional<Texts>>& labels) {
        RowValues row;
        for (int p = 0; p < 3; ++p) {
          if (!labels[p]) continue;
          row.set(kAudioPairs[p][0], labels[p]->app);
          row.set(kAudioPairs[p][1], labels[p]->title);
        }
        audios.emplace_back(id, std::move(row));
      });
  for (auto& [id, row] : windows) writer.update(RecordTable::kActivity, id, row);
  for (auto& [id, row] : audios) writer.update(RecordTable::kAudioActivity, id, row);
  tx.commit();
  return c;
}

void compact_database(db::Connection& db) {
  db.exec("VACUUM");
  auto st = db.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
  if (st.step() && st.get_int(0) != 0) {
    throw std::runtime_error("the write-ahead log could not be emptied: the database is in use");
  }
}

}  // namespace vk::activities

// The one road by which window and audio records are written, beside the
// reads of ActivityStore. Record posts and changes, bulk posts, audio records,
// activity file imports, table copies and the rewrite of the history by a
// privacy rule all store their rows through an ActivityWriter, and the writer
// passes every row through the privacy rules it was built with before any of
// it reaches the database: no caller can store a row without the screen.
//
// Rows travel as RowValues: columns of the window table (kActivityTable) or
// the audio table (kAudioActivityTable) with their stored values (date-times
// as stored-form texts). What the rules do to a row (privacy::screen):
//  - a window record's (app, title) is screened as a window record; an
//    omitted window becomes a blank period and its four input counters are
//    set to 0, also on a change that did not send them;
//  - each of an audio record's (start_, longest_, another_) app/title pairs
//    is screened as a window label;
//  - a pair is screened when both halves are texts; a change that sends one
//    half is completed with the stored other half (which it then stores
//    too), so that the rules see the whole window;
//  - a text that a rule put in is cut to its column's width (kAppChars,
//    kTitleChars).
//
// Validation is the caller's (rest/record_check.h): the writer stores what it
// is given, screened. So are transactions: a caller that needs several writes
// to be all or nothing holds its database's transaction around them.
//
// Thread rule: a writer is used by one thread at a time, with its connection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/sqlite.h"

namespace vk::privacy {
class RuleSet;
}

namespace vk::activities {

// The widths of the text columns, in characters: applications and titles.
inline constexpr std::size_t kAppChars = 128;
inline constexpr std::size_t kTitleChars = 256;

enum class RecordTable { kActivity, kAudioActivity };

// kActivityTable or kAudioActivityTable.
const char* table_name(RecordTable table);

// Stored values by column, in the order they are given.
struct RowValues {
  std::vector<std::pair<std::string, db::Value>> columns;

  const db::Value* find(std::string_view column) const;
  // Replaces the column's value, or adds the column.
  void set(std::string_view column, db::Value value);
};

class ActivityWriter {
 public:
  virtual ~ActivityWriter();
  ActivityWriter(const ActivityWriter&) = delete;
  ActivityWriter& operator=(const ActivityWriter&) = delete;

  // Screens `row` in place and stores it as a new record; answers its id.
  // `row` then holds what was stored. Throws the database's error when it
  // refuses the row (a start time already stored).
  std::int64_t insert(RecordTable table, RowValues& row);
  // The same for every row, in order (rows naming the same columns); answers
  // their ids in order. A refusal ends the writing and propagates; the rows
  // before it are undone only by the caller's transaction.
  std::vector<std::int64_t> insert_all(RecordTable table, std::vector<RowValues>& rows);
  // Screens `changes` in place (completing half-sent pairs) and stores them
  // into record `id`; false when there is no such record.
  bool update(RecordTable table, std::int64_t id, RowValues& changes);

 protected:
  // `rules` must not be null; an empty set keeps every window.
  explicit ActivityWriter(std::shared_ptr<const privacy::RuleSet> rules);

 private:
  // The database's side, which sees screened rows only.
  virtual std::vector<std::int64_t> store_new(RecordTable table,
                                              const std::vector<RowValues>& rows) = 0;
  virtual bool store_changes(RecordTable table, std::int64_t id, const RowValues& changes) = 0;
  // The stored text of `column` of record `id`, when it has one.
  virtual std::optional<std::string> stored_text(RecordTable table, std::int64_t id,
                                                 const std::string& column) = 0;

  void screen(RecordTable table, RowValues& row) const;

  const std::shared_ptr<const privacy::RuleSet> rules_;
};

}  // namespace vk::activities

#include "activities/modules/activity_file_import.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "activities/modules/privacy_screen.h"
#include "activities/records.h"
#include "activities/storage/tables.h"
#include "common/csv.h"
#include "common/datetime.h"
#include "common/logging.h"
#include "common/sqlite.h"
#include "common/text.h"

namespace vk::activities {
namespace {

// A field as a failure quotes it: its first characters only.
std::string shown_field(std::string_view field) {
  std::string_view head = text::first_chars(field, 64);
  return "'" + std::string(head) + (head.size() < field.size() ? "…'" : "'");
}

// Reads the fields of one row; every failure names the line.
class RowReader {
 public:
  RowReader(const std::vector<std::string>& fields, std::size_t line, std::size_t needed)
      : fields_(fields), line_(line) {
    if (fields.size() < needed) {
      fail(fields.empty()
               ? "empty line"
               : std::to_string(fields.size()) + " fields, " + std::to_string(needed) + " needed");
    }
  }

  Instant time(std::size_t i) const {
    auto t = parse_sending(fields_[i]);
    if (!t) fail("not a date-time of the years 1 to 9999: " + shown_field(fields_[i]));
    return *t;
  }
  std::int64_t integer(std::size_t i) const {
    try {
      return text::decimal_integer(fields_[i]);
    } catch (const std::exception&) {
      fail("not an integer: " + shown_field(fields_[i]));
    }
  }
  double number(std::size_t i) const {
    std::string_view s = text::trim(fields_[i]);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) {
      fail("not a number: " + shown_field(fields_[i]));
    }
    return v;
  }
  std::string text(std::size_t i, std::size_t max_chars) const {
    if (!text::is_valid_utf8(fields_[i])) fail("text that is not UTF-8");
    // Refused as a record body refuses it: no stored text holds one.
    if (fields_[i].find('\0') != std::string::npos) fail("text with a NUL character");
    return std::string(text::first_chars(fields_[i], max_chars));
  }

  [[noreturn]] void fail(const std::string& why) const {
    throw UnreadableRow("line " + std::to_string(line_) + ": " + why);
  }

 private:
  const std::vector<std::string>& fields_;
  std::size_t line_;
};

bool is_duplicate(const db::SqliteError& e) {
  return e.code() == SQLITE_CONSTRAINT_UNIQUE || e.code() == SQLITE_CONSTRAINT_PRIMARYKEY;
}

}  // namespace

ImportResult import_activity_file(db::Connection& db, std::string_view csv, ImportKind kind,
                                  const privacy::RuleSet& rules) {
  auto log = log::server_logger("server.activities");
  const bool audio = kind == ImportKind::kAudioActivity;
  auto insert = db.prepare(
      audio ? "INSERT INTO " + db::quote_ident(kAudioActivityTable) +
                  " (\"start_time\", \"end_time\", \"duration\", \"start_app\", \"start_title\", "
                  "\"longest_app\", \"longest_title\", \"another_app\", \"another_title\", "
                  "\"selected\", \"show_policy\") "
                  "VALUES (?, ?, ?, ?, ?, NULL, NULL, NULL, NULL, 0, 0)"
            : "INSERT INTO " + db::quote_ident(kActivityTable) +
                  " (\"start_time\", \"duration\", \"distance_x\", \"distance_y\", \"strokes\", "
                  "\"scrolls\", \"app\", \"title\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  ImportResult result;
  // A spreadsheet program's UTF-8 file opens with a byte-order mark.
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
  CsvReader reader(csv);
  std::vector<std::string> fields;
  // One transaction instead of one per row: a refused INSERT is undone by
  // SQLite as a single statement and leaves the transaction open, so the
  // stored outcome is that of committing each row by itself, at the cost of
  // one commit. Whatever ends the import early commits the rows before it.
  db::Transaction tx(db);
  try {
    while (reader.next(fields)) {
      std::string shown;
      if (audio) {
        RowReader row(fields, reader.line(), 5);
        const Instant start = row.time(0), end = row.time(1);
        const std::int64_t duration = row.integer(2);
        std::string app = row.text(3, 128), title = row.text(4, 256);
        privacy::screen(rules, app, title, privacy::Subject::kLabel);
        insert.reset();
        insert.bind_all(format_stored(start), format_stored(end), duration, app, title);
        shown = format_display(start) + " - " + format_display(end) + " " + app + " " + title;
      } else {
        RowReader row(fields, reader.line(), 8);
        const Instant start = row.time(0);
        const std::int64_t duration = row.integer(1);
        double dx = row.number(2), dy = row.number(3);
        std::int64_t strokes = row.integer(4), scrolls = row.integer(5);
        std::string app = row.text(6, 128), title = row.text(7, 256);
        if (screen_activity_texts(rules, app, title) == privacy::Outcome::kOmitted) {
          dx = dy = 0;
          strokes = scrolls = 0;
        }
        insert.reset();
        insert.bind_all(format_stored(start), duration, dx, dy, strokes, scrolls, app, title);
        shown = format_display(start) + " " + app + " " + title;
      }
      try {
        insert.run();
        ++result.imported;
      } catch (const db::SqliteError& e) {
        if (!is_duplicate(e)) throw;
        ++result.skipped;
        SPDLOG_LOGGER_ERROR(log, " Data import error :{}", shown);
      }
    }
  } catch (...) {
    insert.reset();
    try {
      tx.commit();
    } catch (...) {
      // The original failure is the one to report.
    }
    throw;
  }
  insert.reset();
  tx.commit();
  return result;
}

}  // namespace vk::activities

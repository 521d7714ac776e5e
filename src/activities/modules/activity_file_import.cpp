#include "activities/modules/activity_file_import.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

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

ImportResult import_activity_file(db::Connection& db, ActivityWriter& writer, std::string_view csv,
                                  ImportKind kind) {
  auto log = log::server_logger("server.activities");
  const bool audio = kind == ImportKind::kAudioActivity;
  const RecordTable table = audio ? RecordTable::kAudioActivity : RecordTable::kActivity;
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
      RowValues row;
      std::string shown;
      if (audio) {
        RowReader fields_of(fields, reader.line(), 5);
        const Instant start = fields_of.time(0), end = fields_of.time(1);
        row.columns = {{"start_time", format_stored(start)},
                       {"end_time", format_stored(end)},
                       {"duration", fields_of.integer(2)},
                       {"start_app", fields_of.text(3, kAppChars)},
                       {"start_title", fields_of.text(4, kTitleChars)},
                       {"longest_app", nullptr},
                       {"longest_title", nullptr},
                       {"another_app", nullptr},
                       {"another_title", nullptr},
                       {"selected", std::int64_t{0}},
                       {"show_policy", std::int64_t{0}}};
        shown = format_display(start) + " - " + format_display(end);
      } else {
        RowReader fields_of(fields, reader.line(), 8);
        const Instant start = fields_of.time(0);
        row.columns = {
            {"start_time", format_stored(start)},  {"duration", fields_of.integer(1)},
            {"distance_x", fields_of.number(2)},   {"distance_y", fields_of.number(3)},
            {"strokes", fields_of.integer(4)},     {"scrolls", fields_of.integer(5)},
            {"app", fields_of.text(6, kAppChars)}, {"title", fields_of.text(7, kTitleChars)}};
        shown = format_display(start);
      }
      try {
        writer.insert(table, row);
        ++result.imported;
      } catch (const db::SqliteError& e) {
        if (!is_duplicate(e)) throw;
        ++result.skipped;
        // The texts as the writer screened them.
        for (const char* column : {"app", "title", "start_app", "start_title"}) {
          if (const auto* v = row.find(column)) shown += " " + std::get<std::string>(*v);
        }
        SPDLOG_LOGGER_ERROR(log, " Data import error :{}", shown);
      }
    }
  } catch (...) {
    try {
      tx.commit();
    } catch (...) {
      // The original failure is the one to report.
    }
    throw;
  }
  tx.commit();
  return result;
}

}  // namespace vk::activities

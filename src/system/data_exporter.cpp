#include "system/data_exporter.h"

#include <stdexcept>

#include "activities/modules/privacy_screen.h"
#include "activities/storage/tables.h"
#include "activities/user_def_records.h"
#include "common/datetime.h"
#include "common/sqlite.h"

namespace vk::system {
namespace {

// A failure that ends the copy, with the kind the result text names.
struct CopyError {
  std::string kind;
  std::string message;
};

std::string describe(const db::Value& v) {
  if (auto s = std::get_if<std::string>(&v)) return "'" + *s + "'";
  if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
  if (std::holds_alternative<std::nullptr_t>(v)) return "None";
  return "<blob>";
}

db::Value stored_time(const CopyField& f, const db::Value& v) {
  const auto* text = std::get_if<std::string>(&v);
  auto t = text ? parse_stored(*text) : std::nullopt;
  if (!t) {
    throw CopyError{"ValueError", "time data " + describe(v) + " of " + f.name +
                                      " does not match format '%Y-%m-%d %H:%M:%S.%f'"};
  }
  return format_stored(*t);
}

bool is_one(const db::Value& v) {
  if (auto i = std::get_if<std::int64_t>(&v)) return *i == 1;
  if (auto d = std::get_if<double>(&v)) return *d == 1.0;
  return false;
}

std::string database_error_kind(const db::SqliteError& e) {
  return e.is_constraint() ? "IntegrityError" : "OperationalError";
}

// Passes the window texts of one copied activity or audio row through the
// privacy rules; `count` columns of `fields` are in the row.
void screen_row(const privacy::RuleSet& rules, bool audio, const std::vector<CopyField>& fields,
                size_t count, std::vector<db::Value>& row) {
  auto text_of = [&](const char* column) -> std::string* {
    for (size_t i = 0; i < count && i < row.size(); ++i) {
      if (fields[i].column == column) return std::get_if<std::string>(&row[i]);
    }
    return nullptr;
  };
  if (!audio) {
    std::string* app = text_of("app");
    std::string* title = text_of("title");
    if (!app || !title) return;
    if (activities::screen_activity_texts(rules, *app, *title) != privacy::Outcome::kOmitted) {
      return;
    }
    for (size_t i = 0; i < count && i < row.size(); ++i) {
      const std::string& c = fields[i].column;
      if (c == "distance_x" || c == "distance_y" || c == "strokes" || c == "scrolls") {
        row[i] = std::int64_t{0};
      }
    }
    return;
  }
  for (auto [a, t] :
       {std::pair{"start_app", "start_title"}, std::pair{"longest_app", "longest_title"},
        std::pair{"another_app", "another_title"}}) {
    std::string* app = text_of(a);
    std::string* title = text_of(t);
    if (app && title) privacy::screen(rules, *app, *title, privacy::Subject::kLabel);
  }
}

}  // namespace

void DataExporter::connect(const std::filesystem::path& db_file) {
  uploaded_.emplace(UploadedDatabase::open(db_file));
}

void DataExporter::close() { uploaded_.reset(); }

void DataExporter::delete_live_rows(const AdminTable& table) {
  if (table.table == activities::kPerspectiveTable || table.table == activities::kCategoryTable) {
    for (const char* child :
         {activities::kCategorizedActivityTable, activities::kCategorizedKeyWordTable,
          activities::kCategorizedActivityEvalTable, activities::kCategoryTable}) {
      live_.exec("DELETE FROM " + db::quote_ident(child));
    }
  }
  live_.exec("DELETE FROM " + db::quote_ident(table.table));
}

std::string DataExporter::writeTableData(const std::string& target,
                                         const std::vector<CopyField>& attributes,
                                         bool replace_flag) {
  const AdminTable* table = find_admin_table(target);
  if (!table) throw std::invalid_argument("unknown table: " + target);
  if (!uploaded_) throw std::logic_error("DataExporter: writeTableData before connect");

  // The settings are always replaced.
  const bool replacing = table->name == "activities.SystemSettings" || replace_flag;

  // One transaction holds the whole copy. A replace is all or nothing: the
  // deletion and the inserts are undone together when the copy fails (or the
  // process dies), so the live table is never left emptied. An append keeps
  // the rows before a refused one: SQLite undoes a refused INSERT as a single
  // statement, so committing what came before it keeps exactly the rows that
  // a commit per row would have kept.
  db::Transaction tx(live_);
  if (replacing) delete_live_rows(*table);

  // Everything from here on ends in the result text.
  std::optional<db::Statement> insert;
  std::vector<std::optional<db::Statement>> parent_lookup(attributes.size());
  std::vector<const CopyField*> used;  // the fields the rows carry
  std::optional<CopyError> error;
  bool length_mismatch = false;
  const bool audio_rows = table->table == activities::kAudioActivityTable;
  const bool screened =
      rules_ && !rules_->empty() && (audio_rows || table->table == activities::kActivityTable);
  std::vector<db::Value> screened_row;
  try {
    uploaded_->read_rows(table->table, [&](const std::vector<db::Value>& uploaded_row) {
      const std::vector<db::Value>* values = &uploaded_row;
      if (!insert) {
        if (uploaded_row.size() == attributes.size()) {
          for (const auto& f : attributes) used.push_back(&f);
        } else if (table->modified && uploaded_row.size() + 1 == attributes.size()) {
          for (size_t i = 0; i + 1 < attributes.size(); ++i) used.push_back(&attributes[i]);
        } else {
          length_mismatch = true;
          return false;
        }
        std::string cols, marks;
        for (const auto& f : attributes) {
          if (f.rule == CopyRule::kId && !replace_flag) continue;
          cols += (cols.empty() ? "" : ", ") + db::quote_ident(f.column);
          marks += marks.empty() ? "?" : ", ?";
        }
        insert.emplace(live_.prepare("INSERT INTO " + db::quote_ident(table->table) + " (" + cols +
                                     ") VALUES (" + marks + ")"));
        for (size_t i = 0; i < attributes.size(); ++i) {
          if (attributes[i].rule == CopyRule::kReference) {
            parent_lookup[i].emplace(live_.prepare("SELECT 1 FROM " +
                                                   db::quote_ident(attributes[i].parent_table) +
                                                   " WHERE \"id\" = ?"));
          }
        }
      }
      if (screened) {
        screened_row = uploaded_row;
        screen_row(*rules_, audio_rows, attributes, used.size(), screened_row);
        values = &screened_row;
      }
      const std::vector<db::Value>& row = *values;
      insert->reset();
      int p = 0;
      for (size_t i = 0; i < attributes.size(); ++i) {
        const CopyField& f = attributes[i];
        if (i >= used.size()) {  // the `index` an older file lacks
          insert->bind(++p, nullptr);
          continue;
        }
        const db::Value& v = row[i];
        switch (f.rule) {
          case CopyRule::kId:
            if (replace_flag) insert->bind(++p, v);
            break;
          case CopyRule::kPlain:
            insert->bind(++p, v);
            break;
          case CopyRule::kDateTime:
            insert->bind(++p, stored_time(f, v));
            break;
          case CopyRule::kOptionalDateTime:
            insert->bind(++p, std::holds_alternative<std::nullptr_t>(v) ? db::Value(nullptr)
                                                                        : stored_time(f, v));
            break;
          case CopyRule::kBoolean:
            insert->bind(++p, std::int64_t{is_one(v) ? 1 : 0});
            break;
          case CopyRule::kReference: {
            auto& lookup = *parent_lookup[i];
            lookup.reset();
            lookup.bind(1, v);
            if (!lookup.step()) {
              throw CopyError{"DoesNotExist", "no live row of " + f.parent_table + " has the id " +
                                                  describe(v) + " (" + f.name + ")"};
            }
            lookup.reset();
            insert->bind(++p, v);
            break;
          }
        }
      }
      insert->run();
      return true;
    });
  } catch (const CopyError& e) {
    error = e;
  } catch (const db::SqliteError& e) {
    error = CopyError{database_error_kind(e), e.what()};
  }
  if (insert) insert->reset();
  for (auto& lookup : parent_lookup) {
    if (lookup) lookup->reset();
  }
  // A failed replace leaves the transaction to roll back as it ends.
  if (!replacing || (!error && !length_mismatch)) {
    try {
      tx.commit();
    } catch (const db::SqliteError& e) {
      // A deferred reference check refused the whole batch.
      if (!error) error = CopyError{database_error_kind(e), e.what()};
    }
  }
  if (length_mismatch) return kLengthMismatch;
  if (error) return "Error : " + error->kind + ": " + error->message;
  return kCopyComplete;
}

}  // namespace vk::system

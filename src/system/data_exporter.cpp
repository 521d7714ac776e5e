#include "system/data_exporter.h"

#include <stdexcept>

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

// The record table of `table`, when it is one: its rows are written by the
// activity writer.
std::optional<activities::RecordTable> record_table(const std::string& table) {
  if (table == activities::kActivityTable) return activities::RecordTable::kActivity;
  if (table == activities::kAudioActivityTable) return activities::RecordTable::kAudioActivity;
  return std::nullopt;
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
  const auto records = record_table(table->table);
  bool started = false;
  std::optional<db::Statement> insert;  // of a table that is not a record table
  std::vector<std::optional<db::Statement>> parent_lookup(attributes.size());
  std::vector<const CopyField*> used;  // the fields the rows carry
  std::optional<CopyError> error;
  bool length_mismatch = false;
  try {
    uploaded_->read_rows(table->table, [&](const std::vector<db::Value>& row) {
      if (!started) {
        started = true;
        if (row.size() == attributes.size()) {
          for (const auto& f : attributes) used.push_back(&f);
        } else if (table->modified && row.size() + 1 == attributes.size()) {
          for (size_t i = 0; i + 1 < attributes.size(); ++i) used.push_back(&attributes[i]);
        } else {
          length_mismatch = true;
          return false;
        }
        if (!records) {
          std::string cols, marks;
          for (const auto& f : attributes) {
            if (f.rule == CopyRule::kId && !replace_flag) continue;
            cols += (cols.empty() ? "" : ", ") + db::quote_ident(f.column);
            marks += marks.empty() ? "?" : ", ?";
          }
          insert.emplace(live_.prepare("INSERT INTO " + db::quote_ident(table->table) + " (" +
                                       cols + ") VALUES (" + marks + ")"));
        }
        for (size_t i = 0; i < attributes.size(); ++i) {
          if (attributes[i].rule == CopyRule::kReference) {
            parent_lookup[i].emplace(live_.prepare("SELECT 1 FROM " +
                                                   db::quote_ident(attributes[i].parent_table) +
                                                   " WHERE \"id\" = ?"));
          }
        }
      }
      activities::RowValues values;
      for (size_t i = 0; i < attributes.size(); ++i) {
        const CopyField& f = attributes[i];
        if (i >= used.size()) {  // the `index` an older file lacks
          values.set(f.column, nullptr);
          continue;
        }
        const db::Value& v = row[i];
        switch (f.rule) {
          case CopyRule::kId:
            if (replace_flag) values.set(f.column, v);
            break;
          case CopyRule::kPlain:
            values.set(f.column, v);
            break;
          case CopyRule::kDateTime:
            values.set(f.column, stored_time(f, v));
            break;
          case CopyRule::kOptionalDateTime:
            values.set(f.column, std::holds_alternative<std::nullptr_t>(v) ? db::Value(nullptr)
                                                                           : stored_time(f, v));
            break;
          case CopyRule::kBoolean:
            values.set(f.column, std::int64_t{is_one(v) ? 1 : 0});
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
            values.set(f.column, v);
            break;
          }
        }
      }
      if (records) {
        records_.insert(*records, values);
        return true;
      }
      insert->reset();
      int p = 0;
      for (const auto& [column, value] : values.columns) insert->bind(++p, value);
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

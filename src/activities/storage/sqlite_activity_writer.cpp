#include "activities/storage/sqlite_activity_writer.h"

#include <algorithm>

#include "privacy/rule_book.h"

namespace vk::activities {
namespace {

// Runs `st` to its end; it is reset whatever happens, so that no statement
// of the writer keeps a transaction from ending.
void run_once(db::Statement& st) {
  try {
    st.run();
  } catch (...) {
    st.reset();
    throw;
  }
  st.reset();
}

}  // namespace

SqliteActivityWriter::SqliteActivityWriter(db::Connection& db, const AppPaths& paths)
    : SqliteActivityWriter(db, privacy::rule_source(paths.privacy_rules()).rules()) {}

SqliteActivityWriter::SqliteActivityWriter(db::Connection& db,
                                           std::shared_ptr<const privacy::RuleSet> rules)
    : ActivityWriter(std::move(rules)), db_(db) {}

SqliteActivityWriter::~SqliteActivityWriter() = default;

db::Statement& SqliteActivityWriter::statement(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) it = statements_.emplace(sql, db_.prepare(sql)).first;
  return it->second;
}

std::vector<std::int64_t> SqliteActivityWriter::store_new(RecordTable table,
                                                          const std::vector<RowValues>& rows) {
  const auto& first_row = rows.front().columns;
  std::string head = "INSERT INTO " + db::quote_ident(table_name(table)) + " (";
  std::string marks = "(";
  for (size_t i = 0; i < first_row.size(); ++i) {
    head += (i ? ", " : "") + db::quote_ident(first_row[i].first);
    marks += i ? ", ?" : "?";
  }
  head += ") VALUES ";
  marks += ")";
  // Several rows a statement, well below SQLite's limit of bound parameters.
  const size_t per_statement = std::max<size_t>(1, 30000 / std::max<size_t>(1, first_row.size()));
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (size_t start = 0; start < rows.size(); start += per_statement) {
    const size_t n = std::min(per_statement, rows.size() - start);
    std::string sql = head;
    for (size_t r = 0; r < n; ++r) sql += (r ? ", " : "") + marks;
    std::optional<db::Statement> once;
    db::Statement& st = n == 1 ? statement(sql) : once.emplace(db_.prepare(sql));
    int p = 0;
    for (size_t r = 0; r < n; ++r) {
      for (const auto& [column, value] : rows[start + r].columns) st.bind(++p, value);
    }
    run_once(st);
    // The rows of one statement take consecutive ids.
    const std::int64_t last = db_.last_insert_rowid();
    for (size_t r = 0; r < n; ++r) ids.push_back(last - static_cast<std::int64_t>(n - 1 - r));
  }
  return ids;
}

bool SqliteActivityWriter::store_changes(RecordTable table, std::int64_t id,
                                         const RowValues& changes) {
  std::string sql = "UPDATE " + db::quote_ident(table_name(table)) + " SET ";
  for (size_t i = 0; i < changes.columns.size(); ++i) {
    sql += (i ? ", " : "") + db::quote_ident(changes.columns[i].first) + " = ?";
  }
  sql += " WHERE \"id\" = ?";
  db::Statement& st = statement(sql);
  int p = 0;
  for (const auto& [column, value] : changes.columns) st.bind(++p, value);
  st.bind(++p, id);
  run_once(st);
  return db_.changes() > 0;
}

std::optional<std::string> SqliteActivityWriter::stored_text(RecordTable table, std::int64_t id,
                                                             const std::string& column) {
  db::Statement& st = statement("SELECT " + db::quote_ident(column) + " FROM " +
                                db::quote_ident(table_name(table)) + " WHERE \"id\" = ?");
  st.bind(1, id);
  std::optional<std::string> text;
  if (st.step() && !st.is_null(0)) text = st.get_text(0);
  st.reset();
  return text;
}

}  // namespace vk::activities

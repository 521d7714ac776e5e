#include "bootstrap/migrator.h"

#include <iostream>

#include "activities/storage/tables.h"
#include "bootstrap/db_installer.h"
#include "common/sqlite.h"

namespace vk::bootstrap {

const std::vector<CarriedTable>& Migrator0to3::tables() {
  static const std::vector<CarriedTable> kTables = {
      {activities::kActivityTable,
       {"id", "start_time", "duration", "distance_x", "distance_y", "strokes", "scrolls", "app",
        "title"}},
      {activities::kPerspectiveTable,
       {"id", "name", "color", "use_def_color", "categorize_model", "index"},
       true},
      {activities::kCategoryTable, {"id", "name", "color", "perspective_id", "index"}, true},
      {activities::kCategorizedActivityTable, {"id", "app", "title", "category_id"}},
      {activities::kCategorizedKeyWordTable, {"id", "word", "positive", "category_id"}},
      {activities::kAudioActivityTable,
       {"id", "start_time", "end_time", "duration", "start_app", "start_title", "longest_app",
        "longest_title", "another_app", "another_title", "selected", "show_policy"}},
      {activities::kPredictorTable,
       {"id", "p_id", "name", "created_dtime", "num_of_labels", "num_of_learning_data", "score",
        "using", "data_start", "data_end"}},
      {activities::kSystemSettingsTable,
       {"id", "role", "audio_activity_policy", "duration_threshold", "strokes_threshold",
        "distance_threshold"}},
  };
  return kTables;
}

void carry_over_table(db::Connection& old_db, db::Connection& new_db, const CarriedTable& table) {
  const std::string quoted = db::quote_ident(table.name);
  new_db.exec("DELETE FROM " + quoted);

  if (!old_db.table_exists(table.name)) {
    std::cout << table.name << " is not supported by old version. Skip it." << std::endl;
    return;
  }
  std::optional<db::Statement> read;
  try {
    read.emplace(old_db.prepare("SELECT * FROM " + quoted));
  } catch (const db::SqliteError&) {
    return;  // unreadable in the old file: the table stays empty
  }

  std::string sql = "INSERT INTO " + quoted + " (";
  std::string marks;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    sql += (i ? ", " : "") + db::quote_ident(table.columns[i]);
    marks += i ? ", ?" : "?";
  }
  sql += ") VALUES (" + marks + ")";

  const int want = static_cast<int>(table.columns.size());
  const int have = read->column_count();
  if (have != want && !(table.may_lack_last_column && have == want - 1)) {
    return;  // a layout this migrator does not know: the table stays empty
  }

  std::optional<db::Transaction> tx;
  std::optional<db::Statement> insert;
  while (true) {
    try {
      if (!read->step()) break;
    } catch (const db::SqliteError&) {
      return;  // rows before the failure are dropped with the open transaction
    }
    if (!insert) {
      tx.emplace(new_db);
      insert.emplace(new_db.prepare(sql));
    }
    for (int i = 0; i < have; ++i) insert->bind(i + 1, read->get_value(i));
    if (have < want) insert->bind(want, nullptr);
    insert->run();
    insert->reset();
  }
  if (tx) tx->commit();
}

void Migrator0to3::migrate(const std::filesystem::path& old_path,
                           const std::filesystem::path& new_path) {
  auto old_db = db::Connection::open(old_path, {.read_only = true});
  auto new_db = db::Connection::open(new_path);
  for (const auto& table : tables()) carry_over_table(old_db, new_db, table);
}

std::unique_ptr<Migrator> MigratorManager::getMigrator(int old_version, int new_version) {
  if (old_version == 0 && new_version == 3) return std::make_unique<Migrator0to3>();
  throw BootstrapError("No migrator for " + std::to_string(old_version) + "->" +
                       std::to_string(new_version));
}

}  // namespace vk::bootstrap

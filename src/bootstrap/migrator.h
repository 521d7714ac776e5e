// Carries the rows of a database file of one schema version into a fresh copy
// of the current template.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vk::db {
class Connection;
}

namespace vk::bootstrap {

class Migrator {
 public:
  virtual ~Migrator() = default;
  // Copies rows from the file at old_path into the file at new_path.
  virtual void migrate(const std::filesystem::path& old_path,
                       const std::filesystem::path& new_path) = 0;
};

// One carried-over table: its columns in the old file's column order.
struct CarriedTable {
  std::string name;
  std::vector<std::string> columns;
  bool may_lack_last_column = false;  // older files may lack the trailing `index`
};

// Carries one table (see Migrator0to3). Writes the skip line to standard
// output when the old file lacks the table.
void carry_over_table(db::Connection& old_db, db::Connection& new_db, const CarriedTable& table);

// From a file without schema version (0) to version 3.
class Migrator0to3 final : public Migrator {
 public:
  static const std::vector<CarriedTable>& tables();
  void migrate(const std::filesystem::path& old_path,
               const std::filesystem::path& new_path) override;
};

class MigratorManager {
 public:
  // Throws BootstrapError "No migrator for {old}->{new}" for an unknown pair.
  static std::unique_ptr<Migrator> getMigrator(int old_version, int new_version);
};

}  // namespace vk::bootstrap

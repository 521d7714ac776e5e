// Carries the data of the older store-packaged edition (Windows) into the
// application data directory, once, after asking the user.
//
// The dialogue is written against LegacyMigrationUi so that its flow runs
// anywhere with injected paths and answers; the program calls it on Windows
// only, before logging exists.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "common/app_dir.h"

namespace vk::shell {

// The package folder name of the older edition under
// %USERPROFILE%\AppData\Local\Packages.
inline constexpr const char* kOldPackageId = "VeKaro_3.5.0.0_x64__vk35store";

struct MigrationPaths {
  std::filesystem::path app_dir;          // the application data directory
  std::filesystem::path old_package_dir;  // empty when it cannot be named

  std::filesystem::path old_data_dir() const {
    return old_package_dir / "LocalCache" / "Local" / "Ve-Karo";
  }
  std::filesystem::path flag_file() const { return app_dir / "migrated.txt"; }
};

// The old package folder under USERPROFILE (empty when USERPROFILE is unset).
MigrationPaths legacy_migration_paths(const std::filesystem::path& app_dir, const EnvLookup& env);

// Modal questions, all titled as given; each blocks until answered.
class LegacyMigrationUi {
 public:
  virtual ~LegacyMigrationUi() = default;
  virtual bool ask_yes_no(const std::string& title, const std::string& text) = 0;
  virtual bool ask_ok_cancel(const std::string& title, const std::string& text) = 0;
  virtual void inform(const std::string& title, const std::string& text) = 0;
  // Opens a system settings page without waiting for it.
  virtual void open_settings_page(const std::string& uri) = 0;
};

bool is_old_app_exist(const MigrationPaths& paths);

// Runs the dialogue. The flag file is written once the data have been copied
// or the user declined to overwrite existing data; a declined first question,
// an old edition without data, or a failed copy leave it unwritten so the
// question comes again. Never throws for file-system failures (the start-up
// goes on); they are reported to the user and on `out`. Always answers true.
bool migrate_msix_data(const MigrationPaths& paths, LegacyMigrationUi& ui, std::ostream& out);

}  // namespace vk::shell

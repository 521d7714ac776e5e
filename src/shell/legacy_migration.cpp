#include "shell/legacy_migration.h"

#include <fstream>
#include <ostream>
#include <system_error>

namespace vk::shell {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Ve-Karo";

bool write_flag(const MigrationPaths& paths, std::ostream& out) {
  std::error_code ec;
  fs::create_directories(paths.app_dir, ec);
  std::ofstream f(paths.flag_file(), std::ios::binary | std::ios::trunc);
  f << "migration complete!";
  f.close();
  if (!f) out << "could not write " << paths.flag_file().string() << std::endl;
  return static_cast<bool>(f);
}

}  // namespace

MigrationPaths legacy_migration_paths(const fs::path& app_dir, const EnvLookup& env) {
  MigrationPaths paths{app_dir, {}};
  if (auto profile = env("USERPROFILE"); profile && !profile->empty()) {
    paths.old_package_dir = fs::path(*profile) / "AppData" / "Local" / "Packages" / kOldPackageId;
  }
  return paths;
}

bool is_old_app_exist(const MigrationPaths& paths) {
  std::error_code ec;
  return !paths.old_package_dir.empty() && fs::is_directory(paths.old_package_dir, ec);
}

bool migrate_msix_data(const MigrationPaths& paths, LegacyMigrationUi& ui, std::ostream& out) {
  out << paths.app_dir.string() << std::endl;
  std::error_code ec;
  if (fs::exists(paths.flag_file(), ec)) return true;
  if (!is_old_app_exist(paths)) return true;
  // A package folder without data has nothing to carry over.
  if (!fs::is_directory(paths.old_data_dir(), ec)) return true;

  if (!ui.ask_yes_no(kTitle, "旧版(Ver3.5)のVe-Karが見つかりました。データを移行しますか？")) {
    return true;
  }
  if (fs::exists(paths.app_dir, ec)) {
    if (!ui.ask_yes_no(
            kTitle,
            "移行先にはすでにデーターが存在します。旧版のデータを上書きしますが良いですか？")) {
      write_flag(paths, out);
      return true;
    }
  }

  fs::create_directories(paths.app_dir, ec);
  if (!ec) {
    fs::copy(paths.old_data_dir(), paths.app_dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  }
  if (ec) {
    out << "migration failed: " << ec.message() << std::endl;
    ui.inform(kTitle, "データーの移行に失敗しました: " + ec.message());
    return true;
  }
  ui.inform(kTitle, "データーを移行しました");
  write_flag(paths, out);

  if (!ui.ask_yes_no(kTitle,
                     "旧版(Ver3.5)をアンインストールしますか？ "
                     "今はしない場合は「いいえ」をクリックしてください。")) {
    return true;
  }
  if (ui.ask_ok_cancel(kTitle,
                       "「OK」を押すとアプリの一覧画面が開きます。"
                       "ここから「Ve-Karo」をアンインストールしてください")) {
    ui.open_settings_page("ms-settings:appsfeatures");
  }
  return true;
}

}  // namespace vk::shell

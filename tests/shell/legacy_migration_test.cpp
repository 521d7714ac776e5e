#include "shell/legacy_migration.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "testing/temp_dir.h"

namespace vk::shell {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFound = "旧版(Ver3.5)のVe-Karが見つかりました。データを移行しますか？";
constexpr const char* kOverwrite =
    "移行先にはすでにデーターが存在します。旧版のデータを上書きしますが良いですか？";
constexpr const char* kDone = "データーを移行しました";
constexpr const char* kUninstall =
    "旧版(Ver3.5)をアンインストールしますか？ 今はしない場合は「いいえ」をクリックしてください。";
constexpr const char* kOpenList =
    "「OK」を押すとアプリの一覧画面が開きます。ここから「Ve-Karo」をアンインストールしてください";

// Answers from a script and records every text shown, in order.
class ScriptedUi : public LegacyMigrationUi {
 public:
  explicit ScriptedUi(std::deque<bool> answers = {}) : answers_(std::move(answers)) {}
  bool ask_yes_no(const std::string& title, const std::string& text) override {
    return answer(title, text);
  }
  bool ask_ok_cancel(const std::string& title, const std::string& text) override {
    return answer(title, text);
  }
  void inform(const std::string& title, const std::string& text) override {
    EXPECT_EQ(title, "Ve-Karo");
    shown.push_back(text);
  }
  void open_settings_page(const std::string& uri) override { opened.push_back(uri); }

  std::vector<std::string> shown;
  std::vector<std::string> opened;

 private:
  bool answer(const std::string& title, const std::string& text) {
    EXPECT_EQ(title, "Ve-Karo");
    shown.push_back(text);
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return false;
    }
    bool a = answers_.front();
    answers_.pop_front();
    return a;
  }
  std::deque<bool> answers_;
};

class LegacyMigrationTest : public ::testing::Test {
 protected:
  LegacyMigrationTest() {
    paths_.app_dir = tmp_ / "app";
    paths_.old_package_dir = tmp_ / "Packages" / kOldPackageId;
  }
  void make_old_data() {
    fs::create_directories(paths_.old_data_dir() / "config");
    testing::write_text(paths_.old_data_dir() / "db.sqlite3", "old db");
    testing::write_text(paths_.old_data_dir() / "config" / "audio_settings.json", "old audio");
  }
  void make_app_dir() {
    fs::create_directories(paths_.app_dir / "config");
    testing::write_text(paths_.app_dir / "db.sqlite3", "new db");
    testing::write_text(paths_.app_dir / "config" / "daemon_settings.json", "new daemon");
  }
  std::vector<std::string> run(ScriptedUi& ui) {
    std::ostringstream out;
    EXPECT_TRUE(migrate_msix_data(paths_, ui, out));
    EXPECT_EQ(out.str().substr(0, paths_.app_dir.string().size() + 1),
              paths_.app_dir.string() + "\n");
    return ui.shown;
  }
  bool flagged() const { return fs::exists(paths_.flag_file()); }
  std::string app_file(const std::string& rel) const {
    return fs::exists(paths_.app_dir / rel) ? testing::read_text(paths_.app_dir / rel) : "";
  }

  testing::TempDir tmp_;
  MigrationPaths paths_;
};

using Texts = std::vector<std::string>;

TEST_F(LegacyMigrationTest, NothingIsAskedWithoutTheOldEditionOrItsData) {
  ScriptedUi ui;
  EXPECT_TRUE(run(ui).empty());
  fs::create_directories(paths_.old_package_dir);  // installed, but no data folder
  EXPECT_TRUE(run(ui).empty());
  EXPECT_FALSE(flagged());
  EXPECT_FALSE(fs::exists(paths_.app_dir));
}

TEST_F(LegacyMigrationTest, FirstStartCopiesAtOnceAndWritesTheFlag) {
  make_old_data();
  ScriptedUi ui({true, false});  // migrate: yes; uninstall: no
  EXPECT_EQ(run(ui), (Texts{kFound, kDone, kUninstall}));
  EXPECT_EQ(app_file("db.sqlite3"), "old db");
  EXPECT_EQ(app_file("config/audio_settings.json"), "old audio");
  EXPECT_EQ(testing::read_text(paths_.flag_file()), "migration complete!");
  EXPECT_TRUE(ui.opened.empty());

  ScriptedUi again;
  EXPECT_TRUE(run(again).empty());
}

TEST_F(LegacyMigrationTest, OverwriteMergesFoldersAndOpensTheAppListOnOk) {
  make_old_data();
  make_app_dir();
  ScriptedUi ui({true, true, true, true});
  EXPECT_EQ(run(ui), (Texts{kFound, kOverwrite, kDone, kUninstall, kOpenList}));
  EXPECT_EQ(app_file("db.sqlite3"), "old db");
  EXPECT_EQ(app_file("config/audio_settings.json"), "old audio");
  EXPECT_EQ(app_file("config/daemon_settings.json"), "new daemon");  // merged, not replaced
  EXPECT_TRUE(flagged());
  EXPECT_EQ(ui.opened, (Texts{"ms-settings:appsfeatures"}));
}

TEST_F(LegacyMigrationTest, CancelOnTheAppListOpensNothing) {
  make_old_data();
  ScriptedUi ui({true, true, false});
  EXPECT_EQ(run(ui), (Texts{kFound, kDone, kUninstall, kOpenList}));
  EXPECT_TRUE(ui.opened.empty());
}

TEST_F(LegacyMigrationTest, DecliningTheOverwriteWritesTheFlagAndCopiesNothing) {
  make_old_data();
  make_app_dir();
  ScriptedUi ui({true, false});
  EXPECT_EQ(run(ui), (Texts{kFound, kOverwrite}));
  EXPECT_EQ(app_file("db.sqlite3"), "new db");
  EXPECT_TRUE(flagged());
  ScriptedUi again;
  EXPECT_TRUE(run(again).empty());
}

TEST_F(LegacyMigrationTest, DecliningTheFirstQuestionAsksAgainNextTime) {
  make_old_data();
  ScriptedUi ui({false});
  EXPECT_EQ(run(ui), (Texts{kFound}));
  EXPECT_FALSE(flagged());
  EXPECT_FALSE(fs::exists(paths_.app_dir));
  ScriptedUi again({false});
  EXPECT_EQ(run(again), (Texts{kFound}));
}

TEST_F(LegacyMigrationTest, AFailedCopyIsReportedAndAskedAgainNextTime) {
  make_old_data();
  fs::create_directories(paths_.app_dir);
  testing::write_text(paths_.app_dir / "config", "a file where the old data has a folder");
  ScriptedUi ui({true, true});
  auto shown = run(ui);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].rfind("データーの移行に失敗しました", 0), 0u) << shown[2];
  EXPECT_FALSE(flagged());
}

TEST(LegacyMigrationPaths, TheOldPackageLivesUnderUserProfile) {
  auto env = [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "USERPROFILE") return "/users/u";
    return std::nullopt;
  };
  auto paths = legacy_migration_paths("/data/Ve-Karo", env);
  EXPECT_EQ(paths.old_package_dir, fs::path("/users/u/AppData/Local/Packages") / kOldPackageId);
  EXPECT_EQ(paths.old_data_dir(), paths.old_package_dir / "LocalCache/Local/Ve-Karo");
  EXPECT_EQ(paths.flag_file(), fs::path("/data/Ve-Karo/migrated.txt"));

  auto none = legacy_migration_paths("/data", [](const char*) { return std::nullopt; });
  EXPECT_TRUE(none.old_package_dir.empty());
  EXPECT_FALSE(is_old_app_exist(none));
}

}  // namespace
}  // namespace vk::shell

#include "probes/app_id_name.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/temp_dir.h"

namespace vk::probes {
namespace {

class AppIdName : public ::testing::Test {
 protected:
  // Writes applications/<id>.desktop under data folder `dir` (0 or 1).
  void entry(int dir, const std::string& id, const std::string& body) {
    testing::write_text(dirs_[dir] / "applications" / (id + ".desktop"), body);
  }
  std::string name(const std::string& app_id) { return app_name_for_app_id(app_id, dirs_); }

  testing::TempDir tmp_;
  std::vector<std::filesystem::path> dirs_{tmp_ / "home", tmp_ / "system"};
};

TEST_F(AppIdName, TheEntrysProgramNamesTheApplication) {
  entry(1, "firefox-esr",
        "[Desktop Entry]\nName=Firefox\nExec=/usr/lib/firefox-esr/firefox-esr %u\n");
  EXPECT_EQ(name("firefox-esr"), "firefox-esr");
  entry(1, "org.gnome.TextEditor", "[Desktop Entry]\nExec=gnome-text-editor %U\n");
  EXPECT_EQ(name("org.gnome.TextEditor"), "gnome-text-editor");
}

TEST_F(AppIdName, WithoutAnEntryTheAppIdIsTheName) {
  EXPECT_EQ(name("editor-a"), "editor-a");
  EXPECT_EQ(name(""), "");
}

TEST_F(AppIdName, TheUsersEntryComesFirst) {
  entry(0, "foot", "[Desktop Entry]\nExec=/home/me/bin/my-foot\n");
  entry(1, "foot", "[Desktop Entry]\nExec=foot\n");
  EXPECT_EQ(name("foot"), "my-foot");
}

TEST_F(AppIdName, EnvPrefixesQuotesAndOtherGroupsAreRead) {
  entry(1, "code",
        "[Desktop Entry]\nExec = env GDK_BACKEND=x11 -u FOO \"/opt/My Code/code\" --x %F\n"
        "[Desktop Action new]\nExec=other\n");
  EXPECT_EQ(name("code"), "code");
  entry(1, "late", "[Desktop Action a]\nExec=wrong\n[Desktop Entry]\nExec=right --flag\n");
  EXPECT_EQ(name("late"), "right");
}

TEST_F(AppIdName, AnAppIdInOtherCaseFindsTheLowerCaseEntry) {
  entry(1, "gimp", "[Desktop Entry]\nExec=gimp-2.10 %U\n");
  EXPECT_EQ(name("Gimp"), "gimp-2.10");
}

TEST_F(AppIdName, AnEntryWithoutAProgramLeavesTheAppId) {
  entry(1, "broken", "[Desktop Entry]\nName=Broken\n");
  entry(1, "fieldcode", "[Desktop Entry]\nExec=%U\n");
  EXPECT_EQ(name("broken"), "broken");
  EXPECT_EQ(name("fieldcode"), "fieldcode");
  // An app id is never taken for a path outside the folders.
  EXPECT_EQ(name("../../etc/passwd"), "../../etc/passwd");
}

TEST(DesktopEntryDirs, FollowTheXdgVariables) {
  setenv("XDG_DATA_HOME", "/h/data", 1);
  setenv("XDG_DATA_DIRS", "/a::/b", 1);
  auto dirs = desktop_entry_dirs();
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], "/h/data");
  EXPECT_EQ(dirs[1], "/a");
  EXPECT_EQ(dirs[2], "/b");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
  const char* home = std::getenv("HOME");
  const std::string old_home = home == nullptr ? "" : home;
  setenv("HOME", "/home/me", 1);
  dirs = desktop_entry_dirs();
  setenv("HOME", old_home.c_str(), 1);
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], "/home/me/.local/share");
  EXPECT_EQ(dirs[2], "/usr/share");
}

}  // namespace
}  // namespace vk::probes

#include "autostart/linux/xdg_autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "testing/temp_dir.h"

namespace vk::autostart {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope of a test, then puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The Exec value of an entry text.
std::string exec_line(const std::string& entry) {
  auto at = entry.find("\nExec=");
  if (at == std::string::npos) return "";
  auto end = entry.find('\n', at + 1);
  return entry.substr(at + 6, end - at - 6);
}

TEST(XdgAutostart, EnablingWritesTheEntryAndDisablingRemovesIt) {
  testing::TempDir config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
  auto entry = system_autostart("/opt/ve-karo/bin/ve-karo");
  const fs::path file = config.path() / "autostart" / "ve-karo.desktop";
  EXPECT_FALSE(entry->enabled());  // off until the user turns it on
  EXPECT_EQ(entry->location(), file.string());

  entry->set_enabled(true);
  EXPECT_TRUE(entry->enabled());
  const std::string text = testing::read_text(file);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Ve-Karo\n"), std::string::npos) << text;
  EXPECT_EQ(exec_line(text), "\"/opt/ve-karo/bin/ve-karo\"");

  entry->set_enabled(true);  // again: still one entry
  EXPECT_EQ(testing::read_text(file), text);
  // Nothing but the entry is left in the folder (no temporary files).
  int files = 0;
  for ([[maybe_unused]] const auto& f : fs::directory_iterator(file.parent_path())) ++files;
  EXPECT_EQ(files, 1);

  entry->set_enabled(false);
  EXPECT_FALSE(entry->enabled());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_NO_THROW(entry->set_enabled(false));  // removing a missing entry
}

TEST(XdgAutostart, TheConfigHomeFollowsTheXdgRule) {
  testing::TempDir home;
  ScopedEnv home_env("HOME", home.path().c_str());
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(xdg_config_home(), home.path() / ".config");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
    EXPECT_EQ(xdg_config_home(), home.path() / ".config");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/scratch/config");
    EXPECT_EQ(xdg_config_home(), fs::path("/scratch/config"));
  }
}

TEST(XdgAutostart, TheExecLineStartsExactlyTheProgramWhateverItsPath) {
  struct Case {
    const char* path;
    const char* exec;
  };
  // Inside quotes '"', '`', '$' and '\' take a backslash, '%' is doubled; the
  // key's string value then doubles every backslash.
  for (const Case& c : {
           Case{"/usr/bin/ve-karo", R"("/usr/bin/ve-karo")"},
           Case{"/home/u/My Apps/ve-karo", R"("/home/u/My Apps/ve-karo")"},
           Case{"/home/u/a\"b/ve-karo", R"("/home/u/a\\"b/ve-karo")"},
           Case{"/home/u/$HOME/`id`/ve-karo", R"("/home/u/\\$HOME/\\`id\\`/ve-karo")"},
           Case{"/home/u/100%/ve-karo", R"("/home/u/100%%/ve-karo")"},
           Case{"/home/u/back\\slash/ve-karo", R"("/home/u/back\\\\slash/ve-karo")"},
           Case{"/home/u/作業/ve-karo", R"("/home/u/作業/ve-karo")"},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(exec_line(desktop_entry(c.path)), c.exec);
  }
}

TEST(XdgAutostart, AnEntryThatCannotBeWrittenSaysWhere) {
  testing::TempDir config;
  testing::write_text(config.path() / "autostart", "a file where the folder should be");
  XdgAutostart entry(config.path(), "/usr/bin/ve-karo");
  try {
    entry.set_enabled(true);
    FAIL() << "no error";
  } catch (const AutostartError& e) {
    EXPECT_NE(std::string(e.what()).find((config.path() / "autostart").string()), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(entry.enabled());
}

TEST(XdgAutostart, TheRunningProgramKnowsItsOwnPath) {
  const fs::path exe = current_executable();
  EXPECT_TRUE(exe.is_absolute()) << exe;
  EXPECT_EQ(exe.filename(), "autostart_test");
}

}  // namespace
}  // namespace vk::autostart

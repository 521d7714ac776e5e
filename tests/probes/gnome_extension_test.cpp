// The extension's form follows the running shell's version; the user's copy
// is written only when it is not that form; and what the user is told names
// the one thing left to do in each state the shell reports.
#include "probes/gnome_extension.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/json.h"
#include "testing/temp_dir.h"

namespace vk::probes {
namespace {

namespace fs = std::filesystem;

TEST(GnomeExtension, TheFormFollowsTheShellsMajorVersion) {
  struct Case {
    const char* version;
    std::optional<int> major;
    std::optional<GnomeExtensionForm> form;
  };
  const Case cases[] = {
      {"43.9", 43, GnomeExtensionForm::kLegacy},
      {"44.10", 44, GnomeExtensionForm::kLegacy},
      {"45.0", 45, GnomeExtensionForm::kModule},
      {"48.7", 48, GnomeExtensionForm::kModule},
      {"49.beta", 49, GnomeExtensionForm::kModule},
      {"51", 51, GnomeExtensionForm::kModule},
      {"42.9", 42, std::nullopt},
      {"3.38.4", 3, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"beta", std::nullopt, std::nullopt},
      {"123456", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const auto major = gnome_shell_major(c.version);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(major ? gnome_extension_form_for(*major) : std::nullopt, c.form);
  }
}

class GnomeExtensionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto [api, shells, js] :
         {std::tuple{"43", R"(["43", "44"])", "function init() {}"},
          std::tuple{"45", R"(["45", "46", "47", "48", "49"])", "export default class X {}"}}) {
      const fs::path dir = forms() / api / kGnomeExtensionUuid;
      fs::create_directories(dir);
      write_file_atomic(dir / "extension.js", js);
      write_file_atomic(
          dir / "metadata.json",
          std::string(R"({"uuid": "window-probe@ve-karo", "shell-version": )") + shells + "}");
    }
  }
  fs::path forms() const { return scratch_.path() / "forms"; }
  fs::path extensions() const { return scratch_.path() / "extensions"; }
  std::string installed(const char* file) const {
    return read_file(extensions() / kGnomeExtensionUuid / file);
  }
  testing::TempDir scratch_;
};

TEST_F(GnomeExtensionFiles, AreThoseOfTheShellsFormAndNameANewerShell) {
  EXPECT_EQ(gnome_extension_files(forms(), 44).extension_js, "function init() {}");
  const auto module = gnome_extension_files(forms(), 48);
  EXPECT_EQ(module.extension_js, "export default class X {}");
  EXPECT_EQ(module.metadata_json,
            read_file(forms() / "45" / kGnomeExtensionUuid / "metadata.json"));
  const Json newer = Json::parse(gnome_extension_files(forms(), 51).metadata_json);
  EXPECT_EQ(newer["shell-version"].back(), "51");
  EXPECT_EQ(newer["shell-version"].size(), 6u);
  EXPECT_THROW(gnome_extension_files(forms(), 42), std::runtime_error);
  EXPECT_THROW(gnome_extension_files(scratch_.path() / "none", 48), std::runtime_error);
}

TEST_F(GnomeExtensionFiles, AreWrittenOnlyWhenTheUsersCopyDiffers) {
  const auto legacy = gnome_extension_files(forms(), 44);
  const auto module = gnome_extension_files(forms(), 48);
  EXPECT_EQ(install_gnome_extension(extensions(), legacy), GnomeExtensionInstall::kInstalled);
  EXPECT_EQ(installed("extension.js"), legacy.extension_js);
  EXPECT_EQ(install_gnome_extension(extensions(), legacy), GnomeExtensionInstall::kCurrent);
  // The shell upgraded from 44 to 48: the module form replaces the old one whole.
  write_file_atomic(extensions() / kGnomeExtensionUuid / "stale.js", "old");
  EXPECT_EQ(install_gnome_extension(extensions(), module), GnomeExtensionInstall::kUpdated);
  EXPECT_EQ(installed("extension.js"), module.extension_js);
  EXPECT_EQ(installed("metadata.json"), module.metadata_json);
  EXPECT_FALSE(fs::exists(extensions() / kGnomeExtensionUuid / "stale.js"));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(extensions())) ++entries;
  EXPECT_EQ(entries, 1u);  // nothing left beside it
}

TEST(GnomeExtensionMessage, NamesWhatIsLeftToDoInEachState) {
  GnomeExtensionFacts base;
  base.shell_major = 48;
  base.forms_shipped = true;
  base.user_copy = "/home/u/.local/share/gnome-shell/extensions/window-probe@ve-karo";
  base.user_extensions_enabled = true;
  struct Case {
    const char* what;
    std::function<void(GnomeExtensionFacts&)> set;
    std::vector<std::string> says;  // empty: nothing to say
  };
  const Case cases[] = {
      {"answering",
       [](auto& f) {
         f.install = GnomeExtensionInstall::kCurrent;
         f.state = 1;
         f.answering = true;
       },
       {}},
      {"answering an old copy",
       [](auto& f) {
         f.install = GnomeExtensionInstall::kUpdated;
         f.state = 1;
         f.answering = true;
       },
       {"was updated for GNOME Shell 48", "log out and in again"}},
      {"installed now",
       [](auto& f) { f.install = GnomeExtensionInstall::kInstalled; },
       {"installed in /home/u/.local/share/gnome-shell/extensions/window-probe@ve-karo",
        "log out and in again", "enables it by itself"}},
      {"out of date",
       [](auto& f) {
         f.install = GnomeExtensionInstall::kUpdated;
         f.state = kGnomeExtensionOutOfDate;
       },
       {"earlier copy", "(now replaced)", "log out and in again"}},
      {"failed in the shell",
       [](auto& f) {
         f.install = GnomeExtensionInstall::kCurrent;
         f.state = kGnomeExtensionError;
         f.shell_error = "TypeError: x";
       },
       {"failed in GNOME Shell (TypeError: x)", "log out and in again"}},
      {"enabled, silent",
       [](auto& f) {
         f.install = GnomeExtensionInstall::kCurrent;
         f.state = kGnomeExtensionEnabled;
       },
       {"enabled but it does not answer", "log out and in again"}},
      {"refused to enable",
       [](auto& f) {
         f.install = GnomeExtensionInstall::kCurrent;
         f.state = kGnomeExtensionDisabled;
         f.enabled_now = false;
       },
       {"gnome-extensions enable window-probe@ve-karo"}},
      {"user extensions off",
       [](auto& f) {
         f.install = GnomeExtensionInstall::kCurrent;
         f.state = kGnomeExtensionDisabled;
         f.user_extensions_enabled = false;
       },
       {"disable-user-extensions false"}},
      {"folder not writable",
       [](auto& f) { f.install_error = "cannot write /x"; },
       {"cannot write /x", "writable"}},
      {"copies missing", [](auto& f) { f.forms_shipped = false; }, {"reinstall Ve-Karo"}},
      {"version unknown",
       [](auto& f) {
         f.shell_major.reset();
         f.forms_shipped = false;
       },
       {"gnome-extensions enable window-probe@ve-karo", "log out and in again"}},
      {"too old", [](auto& f) { f.shell_major = 42; }, {"older than 43", "GNOME on Xorg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GnomeExtensionFacts f = base;
    c.set(f);
    const std::string message = gnome_extension_message(f);
    if (c.says.empty()) EXPECT_EQ(message, "");
    for (const auto& part : c.says) EXPECT_NE(message.find(part), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace vk::probes

// The XDG autostart entry (freedesktop.org Desktop Application Autostart):
// a desktop entry file in <config home>/autostart that the session starts at
// log-in. Declared apart from autostart.h so that tests can point it at a
// scratch folder.
#pragma once

#include <filesystem>
#include <string>

#include "autostart/autostart.h"

namespace vk::autostart {

// The name of the entry file.
inline constexpr const char* kDesktopFileName = "ve-karo.desktop";

// The desktop entry that starts `executable` with no arguments. The path is
// quoted and escaped as the Exec key requires, so that any folder name
// (blanks, quotes, "$", "%") starts exactly that file.
std::string desktop_entry(const std::filesystem::path& executable);

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::filesystem::path xdg_config_home();

class XdgAutostart : public Autostart {
 public:
  XdgAutostart(std::filesystem::path config_home, std::filesystem::path executable);
  // The entry file exists. Another program's entry of the same name counts:
  // the session would start it.
  bool enabled() const override;
  void set_enabled(bool on) override;
  std::string location() const override { return file_.string(); }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::filesystem::path executable_;
};

}  // namespace vk::autostart

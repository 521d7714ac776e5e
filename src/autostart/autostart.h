// Starting the program when the user logs in: the desktop's autostart entry
// for the program, added or removed on the user's request. Nothing adds it by
// itself; a new installation starts without it.
//
// One implementation per system, chosen at build time:
//   Linux and other XDG desktops  $XDG_CONFIG_HOME/autostart/ve-karo.desktop
//                                 ($HOME/.config when XDG_CONFIG_HOME is unset
//                                 or not an absolute path)
//   macOS                         ~/Library/LaunchAgents/jp.ve-karo.autostart.plist
//   Windows                       the value "Ve-Karo" of the current user's Run key
//
// Thread rule: an Autostart may be used from any thread; two writers at once
// leave one of their entries whole.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace vk::autostart {

// An entry that could not be read, written or removed; names where and why.
class AutostartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Autostart {
 public:
  virtual ~Autostart() = default;
  // Whether the program starts at log-in.
  virtual bool enabled() const = 0;
  // Adds (replaces) or removes the entry; removing a missing entry is no
  // error. Throws AutostartError.
  virtual void set_enabled(bool on) = 0;
  // Where the entry lives, for messages ("~/.config/autostart/ve-karo.desktop").
  virtual std::string location() const = 0;
};

// The entry of this system for the program at `executable`.
std::unique_ptr<Autostart> system_autostart(const std::filesystem::path& executable);

// The path of the running program's executable; empty when the system does
// not tell it.
std::filesystem::path current_executable();

}  // namespace vk::autostart

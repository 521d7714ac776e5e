// The tray icon, its menu and the tray loop.
#pragma once

#include <QMenu>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/tray_menu.h"

namespace vk::shell {
class SignalWaiter;
class WatcherRuns;
}  // namespace vk::shell

namespace vk::shell::qt {

// The QMenu of a TrayController: one action per item, labels and enabled
// state taken anew from the controller each time the menu is about to show.
// `controller` must outlive the menu.
class TrayMenu {
 public:
  explicit TrayMenu(TrayController& controller);
  QMenu* menu() { return &menu_; }
  // Re-reads the items from the controller.
  void refresh();

 private:
  void build(const std::vector<MenuItem>& items);
  TrayController& controller_;
  QMenu menu_;
  std::vector<QAction*> actions_;       // one per item, separators included; owned by menu_
  std::vector<MenuAction> actions_of_;  // the item behind each action
};

// Opens `url` with the desktop's URL handler; false when that failed.
bool open_url_in_browser(const std::string& url);

// Builds the tray icon and menu and runs the tray loop on the calling (main)
// thread until the quit item or a quit signal from `signals`. `controls` adds
// the pause items and the autostart switch to the menu. Where the
// desktop has no system tray the loop still runs, and the dashboard's address
// is logged and printed instead. Needs a QApplication.
void run_menu(WatcherRuns& runs, const std::filesystem::path& resource_dir, SignalWaiter& signals,
              std::optional<TrayControls> controls = std::nullopt);

}  // namespace vk::shell::qt

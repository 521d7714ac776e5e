// The tray menu as plain data, and the shell operations behind its items.
//
// The Qt tray renders what menu() answers each time the menu opens and hands
// the chosen item's action back to activate(); nothing here needs a display.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/app_dir.h"
#include "shell/watcher_runs.h"

namespace vk::shell {

enum class MenuAction { kNone, kToggle, kOpenDashboard, kQuit };

struct MenuItem {
  bool separator = false;
  std::string label;
  bool enabled = true;
  bool is_default = false;  // the item the tray runs when the icon itself is activated
  MenuAction action = MenuAction::kNone;
};

// The items top to bottom for the given recording state.
std::vector<MenuItem> menu_items(bool is_running);

// "http://127.0.0.1:<port>/dashboard".
std::string dashboard_url(int port);

// The tray image in the resource directory: VKTemplate.png on macOS (a
// template to be tinted), VK.ico elsewhere.
std::filesystem::path get_icon_file(const std::filesystem::path& resource_dir,
                                    Platform platform = current_platform());

// The menu callbacks. Runs on the tray's thread; the watcher runs are guarded
// by their own lock, so a restart from the settings-change watcher may come in
// between. `runs` must outlive the controller.
class TrayController {
 public:
  // Opens a URL in the user's default browser; answers false on failure.
  using UrlOpener = std::function<bool(const std::string& url)>;
  // Makes the tray loop return; called once by stop_all.
  using QuitTray = std::function<void()>;

  TrayController(WatcherRuns& runs, UrlOpener open_url, QuitTray quit_tray);

  // The menu for the current recording state.
  std::vector<MenuItem> menu() const;
  void activate(MenuAction action);

  // Start/stop item: prints the state before the change and inverts it.
  void toggle_action();
  // Opens the dashboard; on failure logs it and prints the address instead.
  void open_browser();
  // Quit item: stops both watcher runs, waiting for them, then ends the tray loop.
  void stop_all();

 private:
  WatcherRuns& runs_;
  UrlOpener open_url_;
  QuitTray quit_tray_;
};

}  // namespace vk::shell

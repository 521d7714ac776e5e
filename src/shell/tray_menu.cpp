#include "shell/tray_menu.h"

#include <iostream>

#include "common/logging.h"

namespace vk::shell {

std::vector<MenuItem> menu_items(bool is_running) {
  std::vector<MenuItem> items(6);
  items[0].label = std::string("ステータス: ") + (is_running ? "実行中" : "停止中");
  items[0].enabled = false;
  items[1].label = is_running ? "停止する" : "開始する";
  items[1].action = MenuAction::kToggle;
  items[2].separator = true;
  items[3].label = "ダッシュボードを開く";
  items[3].is_default = true;
  items[3].action = MenuAction::kOpenDashboard;
  items[4].separator = true;
  items[5].label = "終了";
  items[5].action = MenuAction::kQuit;
  return items;
}

std::string dashboard_url(int port) {
  return "http://127.0.0.1:" + std::to_string(port) + "/dashboard";
}

std::filesystem::path get_icon_file(const std::filesystem::path& resource_dir, Platform platform) {
  return resource_dir / (platform == Platform::kMacOS ? "VKTemplate.png" : "VK.ico");
}

TrayController::TrayController(WatcherRuns& runs, UrlOpener open_url, QuitTray quit_tray)
    : runs_(runs), open_url_(std::move(open_url)), quit_tray_(std::move(quit_tray)) {}

std::vector<MenuItem> TrayController::menu() const { return menu_items(runs_.is_running()); }

void TrayController::activate(MenuAction action) {
  switch (action) {
    case MenuAction::kToggle:
      toggle_action();
      break;
    case MenuAction::kOpenDashboard:
      open_browser();
      break;
    case MenuAction::kQuit:
      stop_all();
      break;
    case MenuAction::kNone:
      break;
  }
}

void TrayController::toggle_action() { runs_.toggle_action(); }

void TrayController::open_browser() {
  const std::string url = dashboard_url(runs_.port());
  if (open_url_ && open_url_(url)) return;
  log::get_logger("shell.tray")->warn("could not open the web browser for {}", url);
  std::cout << "Open the dashboard at " << url << std::endl;
}

void TrayController::stop_all() {
  runs_.stop_running();
  if (quit_tray_) quit_tray_();
}

}  // namespace vk::shell

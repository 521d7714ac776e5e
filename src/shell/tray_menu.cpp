#include "shell/tray_menu.h"

#include <date/tz.h>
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

std::string paused_status_label(const RecordingPause& pause, Instant now) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  const auto until = date::make_zoned(display_zone(), date::floor<seconds>(pause.until));
  const auto today = date::make_zoned(display_zone(), date::floor<seconds>(now));
  const auto local = until.get_local_time();
  const auto day = date::floor<date::days>(local);
  const date::hh_mm_ss<minutes> clock(date::floor<minutes>(local - day));
  const bool same_day = date::floor<date::days>(today.get_local_time()) == day;
  const auto mm = clock.minutes().count();
  const std::string when = (same_day ? std::string() : std::string("明日 ")) +
                           std::to_string(clock.hours().count()) + ":" + (mm < 10 ? "0" : "") +
                           std::to_string(mm);
  // Whole minutes left, rounded up: "あと 0 分" would read as over.
  const auto left = std::chrono::ceil<minutes>(pause.until - now).count();
  std::string rest = "あと ";
  if (left >= 60) rest += std::to_string(left / 60) + " 時間";
  if (left < 60 || left % 60 != 0) {
    if (left >= 60) rest += " ";
    rest += std::to_string(left % 60) + " 分";
  }
  return "ステータス: 一時停止中（" + when + " まで・" + rest + "）";
}

std::string dashboard_url(int port) {
  return "http://127.0.0.1:" + std::to_string(port) + "/dashboard";
}

std::filesystem::path get_icon_file(const std::filesystem::path& resource_dir, Platform platform) {
  return resource_dir / (platform == Platform::kMacOS ? "VKTemplate.png" : "VK.ico");
}

TrayController::TrayController(WatcherRuns& runs, UrlOpener open_url, QuitTray quit_tray,
                               std::optional<TrayControls> controls)
    : runs_(runs),
      open_url_(std::move(open_url)),
      quit_tray_(std::move(quit_tray)),
      controls_(std::move(controls)) {}

std::vector<MenuItem> TrayController::menu() const {
  auto items = menu_items(runs_.is_running());
  if (!controls_) return items;
  const Instant now = controls_->now();
  const auto paused = read_pause(controls_->pause_file, now);
  if (paused && runs_.is_running()) items[0].label = paused_status_label(*paused, now);

  // Below the dashboard item, so that the first items stay where they were.
  std::vector<MenuItem> extra;
  auto add = [&extra](const char* label, MenuAction action) {
    MenuItem item;
    item.label = label;
    item.action = action;
    extra.push_back(item);
  };
  MenuItem sep;
  sep.separator = true;
  if (paused) add("記録を再開する", MenuAction::kResume);
  add("15分間一時停止", MenuAction::kPauseQuarterHour);
  add("1時間一時停止", MenuAction::kPauseHour);
  add("明日まで一時停止", MenuAction::kPauseUntilTomorrow);
  extra.push_back(sep);
  if (controls_->autostart) {
    MenuItem sw;
    sw.label = "ログイン時に起動";
    sw.action = MenuAction::kToggleAutostart;
    sw.checkable = true;
    sw.checked = controls_->autostart->enabled();
    extra.push_back(sw);
    extra.push_back(sep);
  }
  // Before the quit item, the last.
  items.insert(items.end() - 1, extra.begin(), extra.end());
  return items;
}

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
    case MenuAction::kPauseQuarterHour:
      pause(PauseLength::kQuarterHour);
      break;
    case MenuAction::kPauseHour:
      pause(PauseLength::kHour);
      break;
    case MenuAction::kPauseUntilTomorrow:
      pause(PauseLength::kUntilTomorrow);
      break;
    case MenuAction::kResume:
      resume();
      break;
    case MenuAction::kToggleAutostart:
      toggle_autostart();
      break;
    case MenuAction::kNone:
      break;
  }
}

void TrayController::pause(PauseLength length) {
  if (!controls_) return;
  try {
    auto p = write_pause(controls_->pause_file, controls_->now(), length);
    log::get_logger("shell.tray")->info("recording paused until {}", format_display(p.until));
  } catch (const std::exception& e) {
    log::get_logger("shell.tray")->error("recording could not be paused: {}", e.what());
  }
}

void TrayController::resume() {
  if (!controls_) return;
  try {
    clear_pause(controls_->pause_file);
    log::get_logger("shell.tray")->info("recording resumed");
  } catch (const std::exception& e) {
    log::get_logger("shell.tray")->error("the pause could not be ended: {}", e.what());
  }
}

void TrayController::toggle_autostart() {
  if (!controls_ || !controls_->autostart) return;
  try {
    const bool on = !controls_->autostart->enabled();
    controls_->autostart->set_enabled(on);
    log::get_logger("shell.tray")
        ->info("start at log-in {}: {}", on ? "on" : "off", controls_->autostart->location());
  } catch (const std::exception& e) {
    log::get_logger("shell.tray")->error("the start at log-in could not be changed: {}", e.what());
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

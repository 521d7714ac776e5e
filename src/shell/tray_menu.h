// The tray menu as plain data, and the shell operations behind its items.
//
// The Qt tray renders what menu() answers each time the menu opens and hands
// the chosen item's action back to activate(); nothing here needs a display.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "autostart/autostart.h"
#include "common/app_dir.h"
#include "common/recording_pause.h"
#include "shell/watcher_runs.h"

namespace vk::shell {

enum class MenuAction {
  kNone,
  kToggle,
  kOpenDashboard,
  kQuit,
  kPauseQuarterHour,
  kPauseHour,
  kPauseUntilTomorrow,
  kResume,
  kToggleAutostart,
};

struct MenuItem {
  bool separator = false;
  std::string label;
  bool enabled = true;
  bool is_default = false;  // the item the tray runs when the icon itself is activated
  MenuAction action = MenuAction::kNone;
  bool checkable = false;  // a switch, shown with its state
  bool checked = false;
};

// The items top to bottom for the given recording state.
std::vector<MenuItem> menu_items(bool is_running);

// The status line of a paused recording: when it resumes (display zone) and
// the time left, for example "ステータス: 一時停止中（15:30 まで・あと 14 分）".
std::string paused_status_label(const RecordingPause& pause, Instant now);

// The controls beyond start and stop: the user's pause of recording and the
// autostart entry.
struct TrayControls {
  std::filesystem::path pause_file;           // see common/recording_pause.h
  autostart::Autostart* autostart = nullptr;  // none: no switch in the menu
  std::function<Instant()> now = [] {
    return std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now());
  };
};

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

  // Without `controls` the menu has the start/stop, dashboard and quit items
  // only. `controls.autostart`, when given, must outlive the controller.
  TrayController(WatcherRuns& runs, UrlOpener open_url, QuitTray quit_tray,
                 std::optional<TrayControls> controls = std::nullopt);

  // The menu for the current recording state; with controls, the pause items
  // (and the status with the pause's time left) and the autostart switch.
  std::vector<MenuItem> menu() const;
  void activate(MenuAction action);

  // Start/stop item: prints the state before the change and inverts it.
  void toggle_action();
  // Opens the dashboard; on failure logs it and prints the address instead.
  void open_browser();
  // Quit item: stops both watcher runs, waiting for them, then ends the tray loop.
  void stop_all();
  // Pauses recording for `length`, or ends the pause; a file that cannot be
  // written is logged and the state stays as it was.
  void pause(PauseLength length);
  void resume();
  // Adds or removes the autostart entry; a failure is logged.
  void toggle_autostart();

 private:
  WatcherRuns& runs_;
  UrlOpener open_url_;
  QuitTray quit_tray_;
  std::optional<TrayControls> controls_;
};

}  // namespace vk::shell

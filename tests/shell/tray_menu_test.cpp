#include "shell/tray_menu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "shell/file_change_watcher.h"
#include "testing/temp_dir.h"
#include "testing/wait_until.h"

namespace vk::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// A watcher whose runs can be counted and observed. Each poll takes
// `poll_time`; the stop flag is tested only between polls, as the real
// watchers do, and a poll cut short by nothing always completes.
struct FakeWatcher {
  milliseconds poll_time{5};
  std::atomic<int> started{0};
  std::atomic<int> live{0};
  std::atomic<bool> in_poll{false};
  std::atomic<int> polls_completed{0};
  std::atomic<int> last_port{0};
  std::atomic<bool> give_up{false};  // makes the run end by itself
  std::function<void()> on_start;

  WatcherEntry entry() {
    return [this](StopFlag& stop, bool, int port) {
      last_port = port;
      ++started;
      ++live;
      if (on_start) on_start();
      while (!stop.is_set() && !give_up) {
        in_poll = true;
        std::this_thread::sleep_for(poll_time);
        in_poll = false;
        ++polls_completed;
      }
      stop.clear();
      --live;
    };
  }
};

TEST(MenuItems, LabelsAndStatesFollowTheRecordingState) {
  struct Case {
    bool running;
    const char* status;
    const char* toggle;
  };
  for (const Case& c : {Case{true, "ステータス: 実行中", "停止する"},
                        Case{false, "ステータス: 停止中", "開始する"}}) {
    SCOPED_TRACE(c.status);
    auto items = menu_items(c.running);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].label, c.status);
    EXPECT_FALSE(items[0].enabled);
    EXPECT_EQ(items[0].action, MenuAction::kNone);
    EXPECT_EQ(items[1].label, c.toggle);
    EXPECT_EQ(items[1].action, MenuAction::kToggle);
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].label, "ダッシュボードを開く");
    EXPECT_EQ(items[3].action, MenuAction::kOpenDashboard);
    EXPECT_TRUE(items[4].separator);
    EXPECT_EQ(items[5].label, "終了");
    EXPECT_EQ(items[5].action, MenuAction::kQuit);
    int defaults = 0;
    for (const auto& item : items) defaults += item.is_default;
    EXPECT_EQ(defaults, 1);
    EXPECT_TRUE(items[3].is_default);
    for (int i : {1, 3, 5}) EXPECT_TRUE(items[i].enabled);
  }
}

TEST(MenuItems, DashboardAddressAndIconFile) {
  EXPECT_EQ(dashboard_url(9417), "http://127.0.0.1:9417/dashboard");
  EXPECT_EQ(get_icon_file("/r", Platform::kMacOS), fs::path("/r/VKTemplate.png"));
  EXPECT_EQ(get_icon_file("/r", Platform::kWindows), fs::path("/r/VK.ico"));
  EXPECT_EQ(get_icon_file("/r", Platform::kLinux), fs::path("/r/VK.ico"));
}

class TrayControllerTest : public ::testing::Test {
 protected:
  TrayControllerTest()
      : runs_(9417, {audio_.entry(), window_.entry()}),
        controller_(
            runs_,
            [this](const std::string& url) {
              opened_.push_back(url);
              return opener_works_;
            },
            [this] {
              ++quits_;
              live_at_quit_ = audio_.live + window_.live;
            }) {}

  void start() {
    runs_.start_initial();
    ASSERT_TRUE(testing::wait_until("both runs live",
                                    [&] { return audio_.live == 1 && window_.live == 1; }));
  }
  std::string label(int i) { return controller_.menu()[i].label; }

  FakeWatcher audio_, window_;
  WatcherRuns runs_;
  std::vector<std::string> opened_;
  bool opener_works_ = true;
  int quits_ = 0;
  int live_at_quit_ = -1;
  TrayController controller_;
};

TEST_F(TrayControllerTest, ToggleStopsAndRestartsBothRunsOnTheSamePort) {
  start();
  EXPECT_EQ(label(0), "ステータス: 実行中");

  ::testing::internal::CaptureStdout();
  controller_.activate(MenuAction::kToggle);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "toggle_action\nstate : True\nstop runnning\n"
            "-> audio daemon stopped\n-> window daemon stopped\n");
  EXPECT_EQ(audio_.live + window_.live, 0);
  EXPECT_EQ(label(0), "ステータス: 停止中");
  EXPECT_EQ(label(1), "開始する");

  ::testing::internal::CaptureStdout();
  controller_.activate(MenuAction::kToggle);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "toggle_action\nstate : False\nstart runnning\n");
  ASSERT_TRUE(
      testing::wait_until("both runs live", [&] { return audio_.live == 1 && window_.live == 1; }));
  EXPECT_EQ(audio_.started, 2);
  EXPECT_EQ(window_.started, 2);
  EXPECT_EQ(audio_.last_port, 9417);
  EXPECT_EQ(window_.last_port, 9417);
  EXPECT_EQ(label(0), "ステータス: 実行中");
  EXPECT_EQ(label(1), "停止する");
}

TEST_F(TrayControllerTest, ARunThatEndedByItselfIsSkippedAndStartedAfresh) {
  start();
  window_.give_up = true;
  ASSERT_TRUE(
      testing::wait_until("the window run to end by itself", [&] { return window_.live == 0; }));
  EXPECT_EQ(label(0), "ステータス: 実行中");  // the shell does not notice

  ::testing::internal::CaptureStdout();
  controller_.toggle_action();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "toggle_action\nstate : True\nstop runnning\n-> audio daemon stopped\n");

  window_.give_up = false;
  controller_.toggle_action();
  ASSERT_TRUE(
      testing::wait_until("both runs live", [&] { return window_.live == 1 && audio_.live == 1; }));
  EXPECT_EQ(window_.started, 2);
}

TEST_F(TrayControllerTest, SettingsChangeRestartsTheAudioRunOnlyWhileRunning) {
  testing::TempDir dir;
  const fs::path file = dir / "audio_settings.json";
  testing::write_text(file, R"({"v": 1})");
  std::mutex mu;
  std::vector<std::string> settings_seen;
  audio_.on_start = [&] {
    std::lock_guard lock(mu);
    settings_seen.push_back(testing::read_text(file));
  };
  FileChangeWatcher watcher(file, [&] { runs_.term_handler(); });
  start();
  watcher.poll();  // a first sight of the file counts as a change
  ASSERT_TRUE(testing::wait_until("the audio run live", [&] { return audio_.live == 1; }));
  const int base = audio_.started;
  const auto t0 = fs::last_write_time(file);

  // Running: one change, one replacement of the audio run; the window run stays.
  fs::last_write_time(file, t0 + seconds(3));
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(watcher.poll());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "restart audio_watcher.\n");
  ASSERT_TRUE(testing::wait_until("the audio run live", [&] { return audio_.live == 1; }));
  EXPECT_EQ(audio_.started, base + 1);
  EXPECT_EQ(window_.started, 1);

  // Stopped: the change is seen but starts nothing.
  controller_.toggle_action();
  testing::write_text(file, R"({"v": 2})");
  fs::last_write_time(file, t0 + seconds(6));
  EXPECT_TRUE(watcher.poll());
  EXPECT_EQ(audio_.live, 0);
  EXPECT_EQ(audio_.started, base + 1);

  // Started again: exactly one audio run, reading the settings now in the file.
  controller_.toggle_action();
  ASSERT_TRUE(testing::wait_until("the audio run live", [&] { return audio_.live == 1; }));
  EXPECT_EQ(audio_.started, base + 2);
  std::lock_guard lock(mu);
  EXPECT_EQ(settings_seen.back(), R"({"v": 2})");
}

TEST_F(TrayControllerTest, QuitWaitsForThePollUnderWayThenEndsTheTray) {
  window_.poll_time = milliseconds(300);
  start();
  ASSERT_TRUE(
      testing::wait_until("a window poll under way", [&] { return window_.in_poll.load(); }));
  const int completed_before = window_.polls_completed;

  ::testing::internal::CaptureStdout();
  controller_.activate(MenuAction::kQuit);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "stop runnning\n-> audio daemon stopped\n-> window daemon stopped\n");
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(live_at_quit_, 0);  // the tray ended only after both runs had returned
  EXPECT_FALSE(window_.in_poll);
  EXPECT_EQ(window_.polls_completed, completed_before + 1);  // the poll finished, no more began
}

TEST_F(TrayControllerTest, QuitWhileStoppedEndsTheTrayWithoutWaiting) {
  start();
  controller_.toggle_action();
  ::testing::internal::CaptureStdout();
  controller_.stop_all();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "stop runnning\n");
  EXPECT_EQ(quits_, 1);
}

TEST_F(TrayControllerTest, OpenDashboardUsesTheChosenPortAndPrintsItWhenNoBrowserOpens) {
  controller_.activate(MenuAction::kOpenDashboard);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], "http://127.0.0.1:9417/dashboard");

  opener_works_ = false;
  ::testing::internal::CaptureStdout();
  controller_.open_browser();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Open the dashboard at http://127.0.0.1:9417/dashboard\n");
}

}  // namespace
}  // namespace vk::shell

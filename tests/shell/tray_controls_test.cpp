// The tray menu's pause items and start-at-log-in switch, against a scratch
// pause file, a fixed clock and an autostart entry kept in memory.
#include <gtest/gtest.h>

#include "shell/tray_menu.h"
#include "testing/temp_dir.h"

namespace vk::shell {
namespace {

class MemoryAutostart : public autostart::Autostart {
 public:
  bool enabled() const override { return on; }
  void set_enabled(bool v) override {
    if (fail) throw autostart::AutostartError("read-only");
    on = v;
  }
  std::string location() const override { return "memory"; }
  bool on = false;
  bool fail = false;
};

Instant utc(const char* stored) { return *parse_stored(stored); }

class TrayControlsTest : public ::testing::Test {
 protected:
  TrayControlsTest()
      : controller_(
            runs_, nullptr, nullptr,
            TrayControls{dir_.path() / "pause.json", &autostart_, [this] { return now_; }}) {}
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& item : controller_.menu()) out.push_back(item.separator ? "-" : item.label);
    return out;
  }
  // The item of `action` in a fresh menu.
  MenuItem item(MenuAction action) {
    for (const auto& i : controller_.menu()) {
      if (i.action == action) return i;
    }
    ADD_FAILURE() << "no such item";
    return {};
  }

  testing::TempDir dir_;
  MemoryAutostart autostart_;
  Instant now_ = utc("2024-05-01 03:10:00");  // 12:10 in Tokyo
  WatcherRuns runs_{9417, {}};
  TrayController controller_;
};

TEST_F(TrayControlsTest, TheMenuOffersThePausesAndTheSwitch) {
  EXPECT_EQ(labels(),
            (std::vector<std::string>{"ステータス: 実行中", "停止する", "-", "ダッシュボードを開く",
                                      "-", "15分間一時停止", "1時間一時停止", "明日まで一時停止",
                                      "-", "ログイン時に起動", "-", "終了"}));
  EXPECT_TRUE(item(MenuAction::kToggleAutostart).checkable);
  EXPECT_FALSE(item(MenuAction::kToggleAutostart).checked);
}

TEST_F(TrayControlsTest, APauseShowsItsTimeLeftAndEndsByItselfOrOnRequest) {
  controller_.activate(MenuAction::kPauseQuarterHour);
  EXPECT_EQ(labels()[0], "ステータス: 一時停止中（12:25 まで・あと 15 分）");
  EXPECT_EQ(labels()[5], "記録を再開する");
  now_ += std::chrono::seconds(14 * 60 + 1);
  EXPECT_EQ(labels()[0], "ステータス: 一時停止中（12:25 まで・あと 1 分）");
  now_ += std::chrono::seconds(59);
  EXPECT_EQ(labels()[0], "ステータス: 実行中");  // the deadline passed
  EXPECT_EQ(labels()[5], "15分間一時停止");

  controller_.activate(MenuAction::kPauseHour);
  EXPECT_EQ(labels()[0], "ステータス: 一時停止中（13:25 まで・あと 1 時間）");
  controller_.activate(MenuAction::kResume);
  EXPECT_EQ(labels()[0], "ステータス: 実行中");
  EXPECT_FALSE(read_pause(dir_.path() / "pause.json", now_));
}

TEST_F(TrayControlsTest, UntilTomorrowEndsAtTokyosMidnight) {
  controller_.activate(MenuAction::kPauseUntilTomorrow);
  EXPECT_EQ(labels()[0], "ステータス: 一時停止中（明日 0:00 まで・あと 11 時間 50 分）");
  EXPECT_EQ(read_pause(dir_.path() / "pause.json", now_)->until, utc("2024-05-01 15:00:00"));
}

TEST_F(TrayControlsTest, TheSwitchTurnsTheEntryOnAndOffAndAFailureChangesNothing) {
  controller_.activate(MenuAction::kToggleAutostart);
  EXPECT_TRUE(autostart_.on);
  EXPECT_TRUE(item(MenuAction::kToggleAutostart).checked);
  controller_.activate(MenuAction::kToggleAutostart);
  EXPECT_FALSE(autostart_.on);
  autostart_.fail = true;
  EXPECT_NO_THROW(controller_.activate(MenuAction::kToggleAutostart));
  EXPECT_FALSE(item(MenuAction::kToggleAutostart).checked);
}

TEST_F(TrayControlsTest, WhileStoppedThePauseIsKeptButTheStatusSaysStopped) {
  runs_.toggle_action();
  controller_.activate(MenuAction::kPauseHour);
  EXPECT_EQ(labels()[0], "ステータス: 停止中");
  EXPECT_EQ(labels()[5], "記録を再開する");
}

}  // namespace
}  // namespace vk::shell

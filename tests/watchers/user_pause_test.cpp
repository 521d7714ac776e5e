// The watchers under the user's pause of recording: the record under way ends
// where the pause began, nothing is recorded during it, and recording resumes
// by itself at the pause's deadline, also when the pause was set by another
// process (the pause file).
#include <gtest/gtest.h>

#include "common/recording_pause.h"
#include "delivery/test_support.h"
#include "testing/temp_dir.h"
#include "watchers/audio_watcher.h"
#include "watchers/user_pause.h"
#include "watchers/watcher_fakes.h"
#include "watchers/window_watcher.h"

namespace vk::watchers {
namespace {

using testing::ManualListeners;

// Answers the window set last, counting the calls.
class SettableProbe : public probes::WindowProbe {
 public:
  WindowSample get_window_info() override {
    ++calls;
    return sample;
  }
  WindowSample sample;
  int calls = 0;
};

// The window watcher polling once a second with a fixed window; the pause
// comes from a real pause file read through user_pause.
class WindowWatcherPauseTest : public ::testing::Test {
 protected:
  // `n` polls answering `sample`, with a key stroke before each when `typing`.
  void polls(int n, const WindowSample& sample, bool typing = true) {
    for (int i = 0; i < n; ++i) {
      probe_.sample = sample;
      if (typing && listeners_.keyboard) listeners_.key();
      watcher_.poll();
    }
  }
  void pause_now(PauseLength length) { write_pause(file_, clock_.now(), length); }
  double at() const { return std::chrono::duration<double>(clock_.now() - t0_).count(); }

  testing::TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "pause.json";
  Instant t0_ = testing::at("2024-05-01T00:00:00Z");
  testing::FakeClock clock_{t0_};
  SettableProbe probe_;
  testing::RecordingProducer producer_{clock_, t0_};
  ManualListeners listeners_;
  WindowWatcher watcher_{
      {probe_, producer_, listeners_, clock_,
       [this](Seconds d) { testing::advance(clock_, d.count()); }, user_pause(file_, clock_)},
      Seconds(1),
      "UTC"};
  const WindowSample A{"A", "a"};
  const WindowSample B{"B", "b"};
};

TEST_F(WindowWatcherPauseTest, TheRecordEndsAtThePauseStartAndNothingIsRecordedDuringIt) {
  polls(10, A);  // the first poll also waits 1 s for the listeners
  ASSERT_EQ(at(), 11);
  pause_now(PauseLength::kQuarterHour);
  const int calls = probe_.calls;
  polls(5, B, false);
  EXPECT_EQ(probe_.calls, calls);  // the probe is not even asked
  EXPECT_EQ(producer_.lines, std::vector<std::string>{"A:a 0-11 k9 d0,0 s0"});
  // Polls go on once a second until the deadline: 15 minutes after 11 s.
  while (at() < 11 + 15 * 60) polls(1, B, false);
  EXPECT_EQ(producer_.lines.size(), 1u);
  polls(3, B);
  polls(1, A);
  ASSERT_EQ(producer_.lines.size(), 2u);
  // The first poll after the deadline starts the record of B afresh.
  EXPECT_EQ(producer_.lines[1], "B:b 911-914 k3 d0,0 s0");
}

TEST_F(WindowWatcherPauseTest, ResumingEarlyStartsANewRecordAndNoSleepIsSeen) {
  polls(3, A);
  pause_now(PauseLength::kHour);
  polls(120, A, false);  // two minutes paused: longer than a sleep gap, yet no sleep
  clear_pause(file_);
  polls(5, A);
  polls(1, B);
  EXPECT_EQ(producer_.lines,
            (std::vector<std::string>{"A:a 0-4 k2 d0,0 s0", "A:a 124-129 k5 d0,0 s0"}));
}

TEST_F(WindowWatcherPauseTest, AnIdleStretchCutBeforeThePauseIsDeliveredAsABlank) {
  polls(2, A);
  polls(200, A, false);  // cut as idle after 180 polls
  pause_now(PauseLength::kQuarterHour);
  polls(1, A);
  EXPECT_EQ(producer_.lines, (std::vector<std::string>{"A:a 0-3 k1 d0,0 s0", "blank 3-203"}));
}

TEST_F(WindowWatcherPauseTest, APauseInForceAtTheStartRecordsNothingUntilItEnds) {
  pause_now(PauseLength::kHour);
  polls(10, A);
  EXPECT_EQ(probe_.calls, 0);
  EXPECT_TRUE(producer_.lines.empty());
}

// The audio watcher's machine under a pause: Poll_time 0.2 s, threshold 10.
class AudioWatcherPauseTest : public ::testing::Test {
 protected:
  static AudioSettings settings() {
    AudioSettings s;
    EXPECT_TRUE(s.take(Json{{"Poll_time", 0.2},
                            {"Start_frame_threshold", 10},
                            {"RETRY_INTERVAL", 50},
                            {"End_frame_threshold", 50}}));
    return s;
  }
  void polls(int n, bool active) {
    audio_.active = active;
    for (int i = 0; i < n; ++i) {
      testing::advance(clock_, 0.2);
      watcher_.poll();
    }
  }
  testing::TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "pause.json";
  Instant t0_ = testing::at("2024-05-01T00:00:00Z");
  testing::FakeClock clock_{t0_};
  testing::ScriptedAudioProbe audio_;
  testing::FixedWindowProbe window_;
  testing::RecordingProducer producer_{clock_, t0_};
  AudioWatcher watcher_{
      {audio_, window_, producer_, clock_, user_pause(file_, clock_)}, settings(), "UTC"};
};

TEST_F(AudioWatcherPauseTest, AStretchUnderWayEndsAtThePauseStart) {
  polls(20, true);  // confirmed at the 12th poll
  ASSERT_EQ(watcher_.recording_state(), 2);
  write_pause(file_, clock_.now(), PauseLength::kQuarterHour);  // at 4 s
  polls(1, true);
  EXPECT_EQ(producer_.lines, std::vector<std::string>{"audio player:song 0.2-4"});
  EXPECT_EQ(watcher_.recording_state(), 0);
  polls(50, true);
  EXPECT_EQ(producer_.lines.size(), 1u);
  EXPECT_EQ(watcher_.recording_state(), 0);
}

TEST_F(AudioWatcherPauseTest, AnUnconfirmedStartIsDroppedAndSoundAfterThePauseCountsAnew) {
  polls(5, true);
  ASSERT_EQ(watcher_.recording_state(), 1);
  write_pause(file_, clock_.now(), PauseLength::kQuarterHour);
  polls(3, true);
  EXPECT_EQ(watcher_.recording_state(), 0);
  EXPECT_FALSE(watcher_.recorder().start_time);
  clear_pause(file_);
  polls(12, true);  // starts at 1.8 s
  polls(2, false);
  EXPECT_EQ(producer_.lines, std::vector<std::string>{"audio player:song 1.8-4.2"});
}

}  // namespace
}  // namespace vk::watchers

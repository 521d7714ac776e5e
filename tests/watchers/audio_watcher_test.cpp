// The audio watcher's state machine against scripted probe answers, one poll
// every 0.2 s, Start_frame_threshold 10 and RETRY_INTERVAL 50.
#include "watchers/audio_watcher.h"

#include <gtest/gtest.h>

#include "delivery/collecting_server.h"
#include "delivery/config_manager.h"
#include "delivery/test_support.h"
#include "testing/temp_dir.h"
#include "watchers/watcher_fakes.h"

namespace vk::watchers {
namespace {

AudioSettings standard_settings() {
  AudioSettings s;
  EXPECT_TRUE(s.take(Json{{"Poll_time", 0.2},
                          {"Start_frame_threshold", 10},
                          {"RETRY_INTERVAL", 50},
                          {"End_frame_threshold", 50}}));
  return s;
}

class AudioWatcherTest : public ::testing::Test {
 protected:
  // `n` polls answering `active`; the clock moves 0.2 s before each.
  void polls(int n, bool active) {
    audio_.active = active;
    for (int i = 0; i < n; ++i) {
      testing::advance(clock_, 0.2);
      watcher_.poll();
    }
  }

  Instant t0_ = testing::at("2024-05-01T00:00:00Z");
  testing::FakeClock clock_{t0_};
  testing::ScriptedAudioProbe audio_;
  testing::FixedWindowProbe window_;
  testing::RecordingProducer producer_{clock_, t0_};
  AudioWatcher watcher_{{audio_, window_, producer_, clock_}, standard_settings(), "UTC"};
};

TEST_F(AudioWatcherTest, ElevenActivePollsAreNoStretch) {
  polls(11, true);
  EXPECT_EQ(watcher_.recording_state(), 1);
  polls(1, false);
  EXPECT_EQ(watcher_.recording_state(), 0);
  EXPECT_EQ(watcher_.active_frames(), 0);
  polls(5, false);
  EXPECT_TRUE(producer_.lines.empty());
  EXPECT_FALSE(watcher_.recorder().start_time);
}

TEST_F(AudioWatcherTest, TwelveActivePollsMakeAStretchFromTheFirstToTheFirstSilentPoll) {
  polls(12, true);
  EXPECT_EQ(watcher_.recording_state(), 2);
  window_.sample = {"other", "later"};  // the window is the one at the first active poll
  polls(300, true);
  polls(2, false);
  // First active poll at 0.2 s; first silent poll at (12 + 300 + 1) * 0.2 s.
  EXPECT_EQ(producer_.lines, std::vector<std::string>{"audio player:song 0.2-62.6"});
  EXPECT_EQ(watcher_.recording_state(), 0);
}

TEST_F(AudioWatcherTest, OneSilentPollIsBridgedAndTheLaterEndCounts) {
  polls(12, true);
  polls(1, false);
  EXPECT_EQ(watcher_.recording_state(), 3);
  polls(10, true);
  EXPECT_EQ(watcher_.recording_state(), 2);
  EXPECT_FALSE(watcher_.recorder().end_time);
  polls(2, false);
  EXPECT_EQ(producer_.lines, std::vector<std::string>{"audio player:song 0.2-4.8"});
}

TEST_F(AudioWatcherTest, APooledRecordIsResentEveryFiftyFirstSilentPollUntilItGoesThrough) {
  producer_.down = true;
  polls(12, true);
  polls(2, false);
  ASSERT_EQ(producer_.request_pool().size(), 1u);
  polls(50, false);
  EXPECT_EQ(producer_.flushes, 0);
  polls(1, false);  // the 51st silent poll after the record
  EXPECT_EQ(producer_.flushes, 1);
  polls(50, false);
  EXPECT_EQ(producer_.flushes, 1);
  polls(1, false);
  EXPECT_EQ(producer_.flushes, 2);
  producer_.down = false;
  polls(51, false);
  EXPECT_EQ(producer_.flushes, 3);
  EXPECT_TRUE(producer_.request_pool().empty());
  polls(200, false);
  EXPECT_EQ(producer_.flushes, 3);
  EXPECT_FALSE(watcher_.retry_counter().state);
  EXPECT_EQ(producer_.lines, std::vector<std::string>{"audio player:song 0.2-2.6 (resent)"});
}

TEST_F(AudioWatcherTest, SoundStartingAgainCancelsTheResendSchedule) {
  producer_.down = true;
  polls(12, true);
  polls(2, false);
  polls(30, false);
  polls(1, true);  // a new stretch starts
  polls(1, false);
  polls(100, false);
  EXPECT_EQ(producer_.flushes, 0);
  EXPECT_EQ(producer_.request_pool().size(), 1u);
}

TEST_F(AudioWatcherTest, StopWhileRecordingDeliversNothingAndClearsTheFlag) {
  StopFlag stop;
  int pauses = 0;
  audio_.active = true;
  watcher_.run(stop, [&](Seconds d) {
    EXPECT_DOUBLE_EQ(d.count(), 0.2);
    testing::advance(clock_, d.count());
    if (++pauses == 40) stop.set();
  });
  EXPECT_TRUE(producer_.lines.empty());
  EXPECT_FALSE(stop.is_set());
}

TEST_F(AudioWatcherTest, AWindowThatCannotBeReadAtTheStartIsAskedForAgainWhenConfirmed) {
  window_.failing = true;
  polls(1, true);
  EXPECT_FALSE(watcher_.recorder().window);
  window_.failing = false;
  polls(11, true);
  EXPECT_EQ(watcher_.recorder().window, (WindowSample{"player", "song"}));
}

TEST_F(AudioWatcherTest, AStretchWhoseWindowCouldNeverBeReadIsDeliveredAsUnknown) {
  testing::LogCapture log({"awatch.AudioActivityRecorder"});
  window_.failing = true;
  polls(12, true);
  polls(2, false);
  EXPECT_EQ(producer_.lines, std::vector<std::string>{"audio unknown: 0.2-2.6"});
  EXPECT_TRUE(log.has("no window")) << log.all();
}

TEST_F(AudioWatcherTest, TheRecorderLogsTheStretch) {
  testing::LogCapture log({"awatch.AudioActivityRecorder"});
  polls(12, true);
  polls(2, false);
  EXPECT_TRUE(log.has("debug start : 2024-05-01 00:00:00.200000+0000")) << log.all();
  EXPECT_TRUE(log.has("debug   player : song")) << log.all();
  EXPECT_TRUE(log.has("debug end : 2024-05-01 00:00:02.600000+0000")) << log.all();
}

TEST(RetryCounterTest, TheFiftyFirstCheckAfterAStartIsTheFirstTrue) {
  RetryCounter c(50);
  EXPECT_FALSE(c.check());  // not started
  c.start();
  for (int i = 1; i <= 50; ++i) EXPECT_FALSE(c.check()) << i;
  EXPECT_TRUE(c.check());
  EXPECT_EQ(c.count, 0);
  c.reset();
  EXPECT_FALSE(c.state);
  EXPECT_FALSE(c.check());
}

struct SettingsCase {
  const char* name;
  Json source;
  bool usable;
  double start_frame_threshold;
};

class AudioSettingsCases : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(AudioSettingsCases, TakeWhatTheSourceGives) {
  AudioSettings s;
  EXPECT_EQ(s.take(GetParam().source), GetParam().usable) << s.problem();
  EXPECT_EQ(s.usable(), GetParam().usable);
  if (GetParam().usable) EXPECT_EQ(s.Start_frame_threshold, GetParam().start_frame_threshold);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AudioSettingsCases,
    ::testing::Values(
        SettingsCase{"Complete",
                     {{"Poll_time", 0.2}, {"RETRY_INTERVAL", 50}, {"Start_frame_threshold", 4}},
                     true,
                     4},
        SettingsCase{"ThresholdDefaultsToTen", {{"Poll_time", 1}, {"RETRY_INTERVAL", 5}}, true, 10},
        SettingsCase{"EmptySettingsView", Json::object(), false, 0},
        SettingsCase{"NoRetryInterval", {{"Poll_time", 0.2}}, false, 0},
        SettingsCase{"PollTimeAsText", {{"Poll_time", "0.2"}, {"RETRY_INTERVAL", 50}}, false, 0},
        SettingsCase{"ThresholdNotANumber",
                     {{"Poll_time", 0.2}, {"RETRY_INTERVAL", 50}, {"Start_frame_threshold", "x"}},
                     false,
                     0},
        SettingsCase{"NotAnObject", Json::array({1, 2}), false, 0},
        SettingsCase{"NullAnswer", Json(nullptr), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioSettingsTest, TheLocalSourceReadsTheAudioSection) {
  testing::TempDir dir;
  delivery::ConfigManager config(dir.path(), Platform::kLinux);
  AudioSettings s;
  ASSERT_TRUE(s.get_settings_from_local(config)) << s.problem();
  EXPECT_EQ(s.Poll_time, 0.2);
  EXPECT_EQ(s.Start_frame_threshold, 10);
  EXPECT_EQ(s.RETRY_INTERVAL, 50);
}

TEST(AudioSettingsTest, ALocalValueThatIsNotANumberLeavesTheSettingsUnusable) {
  for (const char* line : {"Poll_time = fast", "RETRY_INTERVAL = 5.5", "Start_frame_threshold ="}) {
    testing::TempDir dir;
    delivery::ConfigManager(dir.path(), Platform::kLinux);
    std::string text = testing::read_text(dir / "config.ini");
    const std::string key = std::string(line).substr(0, std::string(line).find(' '));
    const auto at = text.find("\n" + key + " = ", text.find("[Audio]"));
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 1, text.find('\n', at + 1) - at - 1, line);
    testing::write_text(dir / "config.ini", text);
    AudioSettings s;
    EXPECT_FALSE(s.get_settings_from_local(delivery::ConfigManager(dir.path(), Platform::kLinux)))
        << line;
    EXPECT_NE(s.problem().find(key), std::string::npos) << s.problem();
  }
}

TEST(AudioSettingsTest, TheRemoteSourceTakesTheServersObject) {
  testing::CollectingServer server(0, false);
  server.set_settings(Json{{"Poll_time", 0.5}, {"RETRY_INTERVAL", 7}, {"Host_api", "x"}});
  AudioSettings s;
  ASSERT_TRUE(
      s.get_settings_from_remote(server.base_url() + "settings/", server.base_url(), "", "", false))
      << s.problem();
  EXPECT_EQ(s.Poll_time, 0.5);
  EXPECT_EQ(s.RETRY_INTERVAL, 7);
  EXPECT_EQ(s.values["Host_api"], "x");
}

TEST(AudioSettingsTest, AServerThatDoesNotAnswerOrAnswersNoObjectGivesNoSettings) {
  testing::LogCapture log;
  int port;
  {
    testing::CollectingServer gone(0, false);
    port = gone.port();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  AudioSettings s;
  EXPECT_FALSE(s.get_settings_from_remote(url + "settings/", url, "", "", false));
  EXPECT_TRUE(log.has("ConnectinError")) << log.all();

  testing::CollectingServer server(0, false);
  server.set_settings(Json::array());
  AudioSettings t;
  EXPECT_FALSE(t.get_settings_from_remote(server.base_url() + "settings/", server.base_url(), "",
                                          "", false));
}

}  // namespace
}  // namespace vk::watchers

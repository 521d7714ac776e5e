// The window watcher's loop against scripted polls: each case is a list of
// polls (what the probe answers, the input played before it, how long the
// probe or the pause after it takes) and the records delivered.
#include "watchers/window_watcher.h"

#include <gtest/gtest.h>

#include <thread>

#include "delivery/test_support.h"
#include "watchers/watcher_fakes.h"

namespace vk::watchers {
namespace {

using testing::ManualListeners;

struct Poll {
  std::optional<WindowSample> sample;  // nothing: the probe fails
  std::function<void(ManualListeners&)> input;
  double probe_seconds = 0;  // the probe takes this long
  double sleep_after = 0;    // the pause after the poll lasts this much longer
};

Poll on(std::string app, std::string title) { return Poll{WindowSample{app, title}}; }
const Poll A = on("A", "a");
const Poll B = on("B", "b");
const Poll kFail = Poll{};

Poll with_input(Poll p, std::function<void(ManualListeners&)> input) {
  p.input = std::move(input);
  return p;
}
Poll key(Poll p) {
  return with_input(p, [](ManualListeners& l) { l.key(); });
}
Poll arrow(Poll p) {
  return with_input(p, [](ManualListeners& l) { l.key(probes::Key::kLeft); });
}
// The desktop's idle signal says the user is active: no count.
Poll active(Poll p) {
  return with_input(p, [](ManualListeners& l) { l.active(); });
}
Poll slow(Poll p, double seconds) {
  p.probe_seconds = seconds;
  return p;
}
Poll then_sleep(Poll p, double seconds) {
  p.sleep_after = seconds;
  return p;
}

class Script {
 public:
  Script& then(const Poll& p, int times = 1) {
    polls.insert(polls.end(), times, p);
    return *this;
  }
  std::vector<Poll> polls;
};

// The watcher with a poll of 1 s and every part fake; the clock starts at t0
// and moves only when the pause, the probe or a delivery takes time.
class WindowWatcherTest : public ::testing::Test {
 protected:
  WindowWatcherTest() {
    probe_.before_each = [this] {
      const Poll& p = *current_;
      if (p.input) p.input(listeners_);
      testing::advance(clock_, p.probe_seconds);
    };
  }

  std::vector<std::string> run(const Script& script) {
    for (const Poll& p : script.polls) {
      current_ = &p;
      probe_.push(p.sample);
      watcher_.poll();
    }
    return producer_.lines;
  }

  Instant t0_ = testing::at("2024-05-01T00:00:00Z");
  testing::FakeClock clock_{t0_};
  testing::ScriptedWindowProbe probe_;
  testing::RecordingProducer producer_{clock_, t0_};
  ManualListeners listeners_;
  const Poll* current_ = nullptr;
  WindowWatcher watcher_{
      {probe_, producer_, listeners_, clock_,
       [this](Seconds d) {
         // The recorder's own wait between its two listeners is no sleep.
         const bool in_recorder_start = listeners_.mouse_starts > listeners_.keyboard_starts;
         testing::advance(clock_, d.count() + (in_recorder_start ? 0 : current_->sleep_after));
       }},
      Seconds(1),
      "UTC"};
};

struct Case {
  const char* name;
  Script script;
  std::vector<std::string> delivered;
};

// The first poll starts the recorder (listeners, a 1 s wait) and pauses: the
// n-th poll after it samples at t = n + 1 s.
std::vector<Case> cases() {
  return {
      {"IdlePollsBelowTheThresholdStayInTheRecord",
       Script().then(A).then(A, 179).then(key(A)).then(B),
       {"A:a 0-182 k1 d0,0 s0"}},
      {"TheHundredEightiethIdlePollCutsTheRecordAndInputDeliversTheBlank",
       Script().then(A).then(A, 180).then(key(A)).then(B),
       {"A:a 0-2 k0 d0,0 s0", "blank 2-182", "A:a 182-183 k0 d0,0 s0"}},
      {"AWindowChangeAfterTheCutDeliversOnlyTheBlank",
       Script().then(A).then(A, 180).then(B),
       {"A:a 0-2 k0 d0,0 s0", "blank 2-182"}},
      {"TheIdleSignalsActivityKeepsTheRecordWithoutCounts",
       Script().then(A).then(A, 100).then(active(A)).then(A, 100).then(B),
       {"A:a 0-203 k0 d0,0 s0"}},
      {"TheIdleSignalsActivityAfterTheCutDeliversTheBlank",
       Script().then(A).then(A, 180).then(active(A)).then(B),
       {"A:a 0-2 k0 d0,0 s0", "blank 2-182", "A:a 182-183 k0 d0,0 s0"}},
      {"ArrowKeysAreNoInput",
       Script().then(A).then(arrow(A), 180).then(B),
       {"A:a 0-2 k0 d0,0 s0", "blank 2-182"}},
      {"AnUntitledWindowOfTheSameAppIsSampledAgainWithoutARecord",
       Script().then(A).then(on("A", ""), 3).then(A).then(on("A", "")).then(B),
       {"A:a 0-3.2 k0 d0,0 s0"}},
      {"ADragAddsBothDistances",
       Script()
           .then(A)
           .then(with_input(A,
                            [](ManualListeners& l) {
                              l.click(100, 100, true);
                              l.click(160, 40, false);
                            }))
           .then(B),
       {"A:a 0-3 k0 d60,60 s0"}},
      {"APressAtXZeroCounts",
       Script()
           .then(A)
           .then(with_input(A,
                            [](ManualListeners& l) {
                              l.click(0, 5, true);
                              l.click(30, 5, false);
                            }))
           .then(B),
       {"A:a 0-3 k0 d30,0 s0"}},
      {"EveryScrollEventCountsOnce",
       Script()
           .then(A)
           .then(with_input(A,
                            [](ManualListeners& l) {
                              l.scroll();
                              l.scroll();
                              l.scroll();
                            }))
           .then(B),
       {"A:a 0-3 k0 d0,0 s3"}},
      {"ASleepEndsTheRecordAtTheLastLoopTimeBeforeIt",
       Script().then(A).then(then_sleep(key(A), 7200)).then(key(A)).then(B),
       {"A:a 0-2 k1 d0,0 s0", "A:a 7203-7204 k1 d0,0 s0"}},
      {"ASampleTakingSeventySecondsIsASleep",
       Script().then(A).then(key(A)).then(slow(A, 70)).then(B),
       {"A:a 0-3 k1 d0,0 s0", "A:a 74-74 k0 d0,0 s0"}},
      {"ACommittedBlankRunningIntoASleepIsDiscarded",
       Script().then(A).then(A, 180).then(then_sleep(A, 7200)).then(key(A)).then(B),
       {"A:a 0-2 k0 d0,0 s0", "A:a 7383-7384 k1 d0,0 s0"}},
      {"ASleepDuringAnIdleStretchCutsWhereTheIdleBegan",
       Script().then(A).then(A, 10).then(then_sleep(A, 7200)).then(B),
       {"A:a 0-2 k0 d0,0 s0", "A:a 7213-7213 k0 d0,0 s0"}},
      {"NoSampleYetKeepsWaitingAndResetsTheRecorder",
       Script().then(kFail).then(kFail).then(A).then(key(A)).then(B),
       {"A:a 3-5 k1 d0,0 s0"}},
      {"AFailedProbeKeepsThePreviousSample",
       Script().then(A).then(kFail).then(kFail).then(B),
       {"A:a 0-4 k0 d0,0 s0"}},
      {"ASleepBeforeAnySampleDeliversNothing",
       Script().then(then_sleep(kFail, 7200)).then(kFail).then(A).then(B),
       {"A:a 7203-7204 k0 d0,0 s0"}},
  };
}

class WindowWatcherCases : public WindowWatcherTest, public ::testing::WithParamInterface<Case> {};

TEST_P(WindowWatcherCases, DeliversTheRecords) {
  EXPECT_EQ(run(GetParam().script), GetParam().delivered);
}

INSTANTIATE_TEST_SUITE_P(Polls, WindowWatcherCases, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowWatcherTest, InputBeforeTheThresholdClearsTheIdleState) {
  run(Script().then(A).then(A, 179));
  EXPECT_EQ(watcher_.counter(), 179);
  ASSERT_TRUE(watcher_.blank_period());
  run(Script().then(key(A)));
  EXPECT_EQ(watcher_.counter(), 0);
  EXPECT_FALSE(watcher_.blank_period());
  EXPECT_TRUE(producer_.lines.empty());
}

TEST_F(WindowWatcherTest, ADeliveryThatTakesLongCutsNothing) {
  producer_.delivery_seconds = 70;
  run(Script().then(A).then(B));
  producer_.delivery_seconds = 0;
  EXPECT_EQ(run(Script().then(key(B)).then(A)),
            (std::vector<std::string>{"A:a 0-2 k0 d0,0 s0", "B:b 73-74 k1 d0,0 s0"}));
}

TEST_F(WindowWatcherTest, ListenersStartOnceAndAFailedProbeIsLogged) {
  testing::LogCapture log({"awatch.aw_start"});
  run(Script().then(kFail).then(kFail).then(A));
  EXPECT_EQ(listeners_.mouse_starts, 1);
  EXPECT_EQ(listeners_.keyboard_starts, 1);
  EXPECT_TRUE(log.has("no window")) << log.all();
}

TEST_F(WindowWatcherTest, AProducerThatThrowsDoesNotEndTheRun) {
  class Throwing : public testing::RecordingProducer {
   public:
    using RecordingProducer::RecordingProducer;
    void createEvent(const delivery::RecorderData&, const WindowSample&,
                     std::optional<Instant>) override {
      throw std::runtime_error("disk full");
    }
  } producer(clock_, t0_);
  testing::LogCapture log({"awatch.aw_start"});
  WindowWatcher w({probe_, producer, listeners_, clock_, [](Seconds) {}}, Seconds(1), "UTC");
  for (const auto& s : {A, B, A}) {
    current_ = &s;
    probe_.push(s.sample);
    w.poll();
  }
  EXPECT_EQ(probe_.calls, 3);
  EXPECT_TRUE(log.has("disk full")) << log.all();
}

TEST_F(WindowWatcherTest, StopDuringARecordDeliversNothingAndStopsTheListeners) {
  StopFlag stop;
  Poll p = A;
  current_ = &p;
  for (int i = 0; i < 10; ++i) probe_.push(A.sample);
  probe_.push(B.sample);  // never reached
  probe_.before_each = [&] {
    listeners_.key();
    if (probe_.calls == 5) stop.set();
  };
  watcher_.run(stop);
  EXPECT_TRUE(producer_.lines.empty());
  EXPECT_FALSE(stop.is_set());
  EXPECT_TRUE(listeners_.mouse_stopped);
  EXPECT_TRUE(listeners_.keyboard_stopped);
  EXPECT_TRUE(listeners_.activity_stopped);
}

// Drags as the mouse listener reports them: press and release positions.
struct DragCase {
  const char* name;
  std::vector<std::tuple<double, double, bool>> clicks;  // x, y, pressed
  double dx, dy;
};

class ActionRecorderDrags : public ::testing::TestWithParam<DragCase> {};

TEST_P(ActionRecorderDrags, AddThePressToReleaseDisplacement) {
  testing::FakeClock clock;
  ManualListeners listeners;
  ActionRecorder ar("UTC", listeners, clock, nullptr);
  ar.start();
  for (auto [x, y, pressed] : GetParam().clicks) listeners.click(x, y, pressed);
  EXPECT_EQ(ar.get_data().distance_x, GetParam().dx);
  EXPECT_EQ(ar.get_data().distance_y, GetParam().dy);
  EXPECT_EQ(ar.getInputFlag(), !GetParam().clicks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ActionRecorderDrags,
    ::testing::Values(DragCase{"UpAndRight", {{100, 100, true}, {160, 40, false}}, 60, 60},
                      DragCase{"FromXZero", {{0, 0, true}, {30, 0, false}}, 30, 0},
                      DragCase{"AClickIsNoDistance", {{50, 50, true}, {50, 50, false}}, 0, 0},
                      DragCase{"AReleaseWithoutPressAddsNothing", {{10, 10, false}}, 0, 0},
                      DragCase{"TheSecondReleaseMeasuresFromTheSamePress",
                               {{0, 0, true}, {10, 0, false}, {20, 0, false}},
                               30,
                               0},
                      DragCase{
                          "FractionalPositions", {{0.5, 0, true}, {2, 1.25, false}}, 1.5, 1.25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ActionRecorderTest, ResetClearsCountsPressPositionAndFlagAndRestartsTheClock) {
  testing::FakeClock clock(testing::at("2024-05-01T00:00:00Z"));
  ManualListeners listeners;
  ActionRecorder ar("UTC", listeners, clock, nullptr);
  ar.start();
  listeners.click(0, 0, true);
  listeners.key();
  listeners.scroll();
  clock.set(testing::at("2024-05-01T00:05:00Z"));
  ar.reset();
  listeners.click(40, 40, false);  // the press before the reset is forgotten
  delivery::RecorderData d = ar.get_data();
  EXPECT_EQ(d.start_time, testing::at("2024-05-01T00:05:00Z"));
  EXPECT_EQ(d.distance_x + d.distance_y + d.strokes + d.scrolls, 0);
}

TEST(ActionRecorderTest, CallbacksFromListenerThreadsLoseNoUpdate) {
  testing::FakeClock clock;
  ManualListeners listeners;
  ActionRecorder ar("UTC", listeners, clock, nullptr);
  ar.start();
  constexpr int kPresses = 20000;
  std::thread keys([&] {
    for (int i = 0; i < kPresses; ++i) listeners.key();
  });
  std::thread wheel([&] {
    for (int i = 0; i < kPresses; ++i) listeners.scroll();
  });
  int seen_flags = 0;
  for (int i = 0; i < 1000; ++i) {
    if (ar.getInputFlag()) ++seen_flags;
    ar.resetInputFlag();
  }
  keys.join();
  wheel.join();
  EXPECT_EQ(ar.get_data().strokes, kPresses);
  EXPECT_EQ(ar.get_data().scrolls, kPresses);
}

}  // namespace
}  // namespace vk::watchers

// The window watcher: once per poll it samples the foreground window; while
// one window stays in front its recorder counts the user's input, and when the
// window changes the record of the previous one goes to the producer. Stretches
// of 180 polls without input are cut out as blank periods, and a pause of the
// loop of a minute or more (the computer slept) ends the record where the
// pause began.
//
// While the user pauses recording the watcher samples nothing: the record
// under way ends where the pause began, nothing is recorded during it (the
// pause is a gap in the records, like a sleep of the computer), and the first
// poll after it starts a new record.
//
// Thread rule: a WindowWatcher belongs to the thread that runs it; only its
// recorder is touched by the listener threads.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/stop_flag.h"
#include "delivery/event_producer.h"
#include "delivery/producer_settings.h"
#include "probes/input_listener.h"
#include "probes/window_probe.h"
#include "watchers/action_recorder.h"
#include "watchers/blank_period.h"
#include "watchers/pause.h"

namespace spdlog {
class logger;
}

namespace vk::watchers {

// Polls without input after which the running record is cut as idle.
inline constexpr int kIdlePolls = 180;
// A loop pause at least this long is taken for a sleep of the computer.
inline constexpr auto kGap = std::chrono::seconds(60);

// What a run works with; everything must outlive the watcher.
struct WindowWatcherParts {
  probes::WindowProbe& probe;
  delivery::EventProducer& producer;
  probes::InputListeners& listeners;
  const Clock& clock;
  Pause pause;
  PausedSince paused_since = {};
};

class WindowWatcher {
 public:
  WindowWatcher(WindowWatcherParts parts, Seconds poll_time, std::string time_zone);
  ~WindowWatcher();  // stops the listeners

  // One iteration of the loop: sample, decide, pause, check for a gap.
  void poll();
  // Polls until `stop` is set, then stops the listeners and clears `stop`.
  // The record under way and an undelivered blank period are dropped.
  void run(StopFlag& stop);

  // The recorder, created by the first poll.
  ActionRecorder* recorder() { return ar_.get(); }
  int counter() const { return counter_; }
  const std::optional<BlankPeriod>& blank_period() const { return bp_; }
  const std::optional<WindowSample>& last_window() const { return last_window_; }

 private:
  void sample();
  // Answers false when the iteration is abandoned.
  bool decide();
  void check_gap();
  // The poll of a paused watcher: ends what is under way at the pause's start
  // once, then waits.
  void hold_for_pause(Instant since);
  // Producer calls; a failure that escapes a producer is logged, never thrown.
  void deliver(const WindowSample& window, std::optional<Instant> end_time);
  void deliver_blank(const BlankPeriod& bp);

  WindowWatcherParts parts_;
  const Seconds poll_time_;
  const std::string time_zone_;
  std::shared_ptr<spdlog::logger> log_;

  std::unique_ptr<ActionRecorder> ar_;
  std::optional<WindowSample> window_;
  std::optional<WindowSample> last_window_;
  int counter_ = 0;
  std::optional<BlankPeriod> bp_;
  std::optional<Instant> prev_loop_time_;
  std::optional<Instant> current_loop_time_;
  bool held_ = false;  // the last poll found recording paused
};

// The settings of a window watcher run.
struct WindowWatcherSettings {
  int poll_time = 1;  // whole seconds
  delivery::ProducerSettings producer;
};

// Embedded: a poll of 1 s, UTC, the local server on `port` without log-in.
WindowWatcherSettings embedded_window_settings(int port);
// Stand-alone: [DEFAULT] of the watcher configuration. A Poll_time that is not
// a positive whole number is logged and the embedded value kept.
WindowWatcherSettings stand_alone_window_settings(const delivery::ConfigManager& config);

// Runs the window watcher on the calling thread until `stop_flag` is set,
// then clears it. Stand-alone runs read config/config.ini of the data
// directory; embedded runs post to the local server on `port`. Never throws:
// a run that cannot start (a configuration that cannot work) logs why and
// returns.
void aw_start(StopFlag& stop_flag, bool stand_alone = false, int port = 8000);

}  // namespace vk::watchers

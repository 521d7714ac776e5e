// The action recorder of a window watcher run: the user's input while one
// window stays in front. Mouse drag distance (press-to-release displacement),
// key strokes other than the arrow keys, and scroll steps; plus a flag telling
// the loop that input arrived since it last cleared it.
//
// Thread rule: the listener callbacks run on the listeners' threads, the other
// operations on the watcher's thread; every field is guarded by one lock, so
// no update is lost and a reset never interleaves with an update.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/clock.h"
#include "delivery/event_records.h"
#include "probes/input_listener.h"
#include "watchers/pause.h"

namespace vk::watchers {

class ActionRecorder {
 public:
  // `listeners`, `clock` must outlive the recorder. `time_zone` is kept for
  // the records; start times are instants.
  ActionRecorder(std::string time_zone, probes::InputListeners& listeners, const Clock& clock,
                 Pause pause);
  ~ActionRecorder();  // stops the listeners
  ActionRecorder(const ActionRecorder&) = delete;
  ActionRecorder& operator=(const ActionRecorder&) = delete;

  // start_time := now; starts the mouse listener, pauses one second, starts
  // the keyboard listener and then the activity listener. A listener the
  // system refuses is logged as a warning; the recorder then counts what the
  // others report.
  void start();
  // Stops both listeners; no callback runs once it returns.
  void stop();
  // Counters and distances 0, press position cleared, start_time := now,
  // input flag cleared.
  void reset();
  delivery::RecorderData get_data() const;
  Instant start_time() const;
  void resetInputFlag();
  bool getInputFlag() const;

  // Listener callbacks.
  void on_click(double x, double y, int button, bool pressed);
  void on_scroll(double x, double y, int dx, int dy);
  void on_press(probes::Key key);
  // Input without counts (a desktop's idle signal): only sets the input flag.
  void on_activity();

  const std::string& time_zone() const { return time_zone_; }

 private:
  struct Point {
    double x, y;
  };

  const std::string time_zone_;
  probes::InputListeners& listeners_;
  const Clock& clock_;
  const Pause pause_;
  std::unique_ptr<probes::InputListener> mouse_;     // watcher thread only
  std::unique_ptr<probes::InputListener> keyboard_;  // watcher thread only
  std::unique_ptr<probes::InputListener> activity_;  // watcher thread only

  mutable std::mutex mu_;
  delivery::RecorderData data_;  // guarded by mu_
  std::optional<Point> prev_;    // guarded by mu_; the last press position
  bool check_input_ = false;     // guarded by mu_
};

}  // namespace vk::watchers

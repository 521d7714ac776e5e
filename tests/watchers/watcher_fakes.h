// Tiny fakes for the watcher tests: a scripted window probe, a scripted audio
// probe, listeners the test drives by hand, and a producer that writes down
// what it is asked to deliver.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "delivery/event_producer.h"
#include "delivery/test_support.h"
#include "probes/audio_probe.h"
#include "probes/input_listener.h"
#include "probes/window_probe.h"

namespace vk::testing {

// Seconds since `t0` as short text: "0", "2.15", "7203".
inline std::string rel(Instant t, Instant t0) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::chrono::duration<double>(t - t0).count());
  return buf;
}

inline void advance(FakeClock& clock, double seconds) {
  clock.set(clock.now() + std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::duration<double>(seconds)));
}

// Answers the queued samples in turn (nothing queued: a failure); before each
// answer it runs the hook, if any.
class ScriptedWindowProbe : public probes::WindowProbe {
 public:
  // An empty optional is a failure with the text "no window".
  void push(std::optional<WindowSample> s) { script_.push_back(std::move(s)); }
  WindowSample get_window_info() override {
    ++calls;
    if (before_each) before_each();
    if (script_.empty() || !script_.front()) {
      if (!script_.empty()) script_.pop_front();
      throw probes::WindowProbeError("no window");
    }
    auto s = *script_.front();
    script_.pop_front();
    return s;
  }
  std::function<void()> before_each;
  int calls = 0;

 private:
  std::deque<std::optional<WindowSample>> script_;
};

// Always answers `sample`, or fails while `failing`.
class FixedWindowProbe : public probes::WindowProbe {
 public:
  WindowSample get_window_info() override {
    if (failing) throw probes::WindowProbeError("no window");
    return sample;
  }
  WindowSample sample{"player", "song"};
  bool failing = false;
};

class ScriptedAudioProbe : public probes::AudioProbe {
 public:
  bool is_audio_active() override { return active; }
  bool active = false;
};

// Keeps the callbacks of the listeners it starts, so the test can play input.
class ManualListeners : public probes::InputListeners {
 public:
  struct Listener : probes::InputListener {
    explicit Listener(bool* stopped) : stopped_(stopped) {}
    void stop() override { *stopped_ = true; }
    bool* stopped_;
  };
  std::unique_ptr<probes::InputListener> start_mouse(probes::MouseCallbacks cb) override {
    mouse = std::move(cb);
    ++mouse_starts;
    return std::make_unique<Listener>(&mouse_stopped);
  }
  std::unique_ptr<probes::InputListener> start_keyboard(probes::KeyCallback cb) override {
    keyboard = std::move(cb);
    ++keyboard_starts;
    return std::make_unique<Listener>(&keyboard_stopped);
  }
  std::unique_ptr<probes::InputListener> start_activity(probes::ActivityCallback cb) override {
    activity = std::move(cb);
    return std::make_unique<Listener>(&activity_stopped);
  }
  void key(probes::Key k = probes::Key::kOther) { keyboard(k); }
  void active() { activity(); }
  void click(double x, double y, bool pressed) { mouse.on_click(x, y, 1, pressed); }
  void scroll() { mouse.on_scroll(0, 0, 0, -1); }

  probes::MouseCallbacks mouse;
  probes::KeyCallback keyboard;
  probes::ActivityCallback activity;
  int mouse_starts = 0, keyboard_starts = 0;
  bool mouse_stopped = false, keyboard_stopped = false, activity_stopped = false;
};

// Writes each delivery down as one line, times relative to `t0`:
//   "A:a 0-2 k1 d60,60 s0"   an activity record (end "now" is the clock's time)
//   "blank 2-182"            a blank record
//   "audio A:a 0.2-3"        an audio activity record
// While `down`, audio records go to the pool and flushes keep them there.
class RecordingProducer : public delivery::EventProducer {
 public:
  RecordingProducer(FakeClock& clock, Instant t0) : clock_(clock), t0_(t0) {}

  void createEvent(const delivery::RecorderData& ar, const WindowSample& w,
                   std::optional<Instant> end) override {
    char counts[128];
    std::snprintf(counts, sizeof counts, " k%lld d%g,%g s%lld", static_cast<long long>(ar.strokes),
                  ar.distance_x, ar.distance_y, static_cast<long long>(ar.scrolls));
    lines.push_back(w.app + ":" + w.title + " " + rel(ar.start_time, t0_) + "-" +
                    rel(end.value_or(clock_.now()), t0_) + counts);
    if (delivery_seconds > 0) advance(clock_, delivery_seconds);
  }
  void createBlankEvent(Instant start) override {
    lines.push_back("blank " + rel(start, t0_) + "-" + rel(clock_.now(), t0_));
  }
  void close() override {}
  void createAudioActivityEvent(const WindowSample& w, Instant start, Instant end) override {
    std::string line =
        "audio " + w.app + ":" + w.title + " " + rel(start, t0_) + "-" + rel(end, t0_);
    if (down) {
      pool_.push_back(line);
    } else {
      lines.push_back(line);
    }
  }
  void flushEvents() override {
    ++flushes;
    if (down) return;
    for (auto& p : pool_) lines.push_back(p.get<std::string>() + " (resent)");
    pool_.clear();
  }
  const std::vector<Json>& request_pool() const override { return pool_; }

  std::vector<std::string> lines;
  double delivery_seconds = 0;  // how long each activity delivery takes
  bool down = false;
  int flushes = 0;

 private:
  FakeClock& clock_;
  Instant t0_;
  std::vector<Json> pool_;
};

}  // namespace vk::testing

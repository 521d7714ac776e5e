#include "watchers/action_recorder.h"

#include <cmath>

#include "common/logging.h"

namespace vk::watchers {

ActionRecorder::ActionRecorder(std::string time_zone, probes::InputListeners& listeners,
                               const Clock& clock, Pause pause)
    : time_zone_(std::move(time_zone)),
      listeners_(listeners),
      clock_(clock),
      pause_(std::move(pause)) {
  data_.start_time = clock_.now();
}

ActionRecorder::~ActionRecorder() { stop(); }

void ActionRecorder::start() {
  {
    std::lock_guard lock(mu_);
    data_.start_time = clock_.now();
  }
  auto log = log::get_logger("awatch.ActionRecorder");
  try {
    mouse_ = listeners_.start_mouse(
        {[this](double x, double y, int button, bool pressed) { on_click(x, y, button, pressed); },
         [this](double x, double y, int dx, int dy) { on_scroll(x, y, dx, dy); }});
    log->debug("listening to the mouse");
  } catch (const probes::InputListenerError& e) {
    log->warn("no mouse input: {}", e.what());
  }
  if (pause_) pause_(Seconds(1));
  try {
    keyboard_ = listeners_.start_keyboard([this](probes::Key key) { on_press(key); });
    log->debug("listening to the keyboard");
  } catch (const probes::InputListenerError& e) {
    log->warn("no keyboard input: {}", e.what());
  }
  try {
    activity_ = listeners_.start_activity([this] { on_activity(); });
  } catch (const probes::InputListenerError& e) {
    log->warn("no idle signal from the desktop: {}", e.what());
  }
}

void ActionRecorder::stop() {
  if (mouse_) mouse_->stop();
  if (keyboard_) keyboard_->stop();
  if (activity_) activity_->stop();
  mouse_.reset();
  keyboard_.reset();
  activity_.reset();
}

void ActionRecorder::reset() {
  std::lock_guard lock(mu_);
  data_ = delivery::RecorderData{clock_.now()};
  prev_.reset();
  check_input_ = false;
}

delivery::RecorderData ActionRecorder::get_data() const {
  std::lock_guard lock(mu_);
  return data_;
}

Instant ActionRecorder::start_time() const {
  std::lock_guard lock(mu_);
  return data_.start_time;
}

void ActionRecorder::resetInputFlag() {
  std::lock_guard lock(mu_);
  check_input_ = false;
}

bool ActionRecorder::getInputFlag() const {
  std::lock_guard lock(mu_);
  return check_input_;
}

void ActionRecorder::on_click(double x, double y, int, bool pressed) {
  std::lock_guard lock(mu_);
  if (pressed) {
    prev_ = Point{x, y};
  } else if (prev_) {
    // The press position stays: a second release without a new press adds
    // its displacement from the same point.
    data_.distance_x += std::abs(x - prev_->x);
    data_.distance_y += std::abs(y - prev_->y);
  }
  check_input_ = true;
}

void ActionRecorder::on_scroll(double, double, int, int) {
  std::lock_guard lock(mu_);
  data_.scrolls += 1;
  check_input_ = true;
}

void ActionRecorder::on_press(probes::Key key) {
  if (key != probes::Key::kOther) return;  // arrow keys are no input
  std::lock_guard lock(mu_);
  data_.strokes += 1;
  check_input_ = true;
}

void ActionRecorder::on_activity() {
  std::lock_guard lock(mu_);
  check_input_ = true;
}

}  // namespace vk::watchers

// Global mouse and keyboard listeners: button presses and releases with their
// screen positions, scroll events, and key presses, whatever window is in
// front. Mouse movement alone is not reported.
//
// One implementation per system, each in its own file (linux/input_listener_x11.cpp,
// macos/input_listener.mm, windows/input_listener.cpp); exactly one is built.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

namespace vk::probes {

// The keys the recorder tells apart: the four arrow keys and every other key.
enum class Key { kOther, kUp, kDown, kLeft, kRight };

struct MouseCallbacks {
  // A button press (`pressed`) or release at (x, y) in screen coordinates.
  // `button`: 1 left, 2 middle, 3 right, higher numbers for extra buttons.
  std::function<void(double x, double y, int button, bool pressed)> on_click;
  // One scroll step at (x, y); dx, dy give its direction (-1, 0 or 1).
  std::function<void(double x, double y, int dx, int dy)> on_scroll;
};
using KeyCallback = std::function<void(Key key)>;
// The user is active: input arrived within about the last second.
using ActivityCallback = std::function<void()>;

class InputListenerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A running listener. Its callbacks run on a thread of the listener's own.
class InputListener {
 public:
  virtual ~InputListener() = default;  // implementations stop first
  // Ends the listening; when it returns no callback runs any more. Idempotent.
  virtual void stop() = 0;
};

class InputListeners {
 public:
  virtual ~InputListeners() = default;
  // Start listening; throw InputListenerError when the system refuses (no
  // display, no permission). The callbacks must stay callable until the
  // listener has stopped.
  virtual std::unique_ptr<InputListener> start_mouse(MouseCallbacks callbacks) = 0;
  virtual std::unique_ptr<InputListener> start_keyboard(KeyCallback on_press) = 0;
  // Activity without counts, from sources that know only whether the user is
  // active (a compositor's idle signal): `on_activity` runs at least once per
  // second while input arrives, and within a second of a single input. Sources
  // that count input report through the other listeners; theirs (the default)
  // never calls.
  virtual std::unique_ptr<InputListener> start_activity(ActivityCallback on_activity);
};

// The listeners of this system. Lives for the whole process; thread-safe.
InputListeners& system_input_listeners();

}  // namespace vk::probes

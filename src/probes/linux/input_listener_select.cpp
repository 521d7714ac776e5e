// The input listeners of a Linux session (input_source_choice.h): the X
// server's RECORD extension under X11; on Wayland the input devices when they
// may be read, else the desktop's idle signal, or nothing.
#include "common/logging.h"
#include "probes/input_source_choice.h"
#include "probes/linux/idle_sources.h"
#include "probes/linux/input_listeners.h"
#include "probes/window_probe_choice.h"

namespace vk::probes {
namespace {

class SilentListener final : public InputListener {
 public:
  void stop() override {}
};

// For a session in which no input can be seen.
class NoInputListeners final : public InputListeners {
 public:
  std::unique_ptr<InputListener> start_mouse(MouseCallbacks) override {
    return std::make_unique<SilentListener>();
  }
  std::unique_ptr<InputListener> start_keyboard(KeyCallback) override {
    return std::make_unique<SilentListener>();
  }
};

InputFacts input_facts() {
  const SessionFacts session = session_facts();
  InputFacts f;
  f.x11 = choose_window_probe(session).kind == WindowProbeKind::kX11;
  f.wayland_globals = session.wayland_globals;
  f.bus_names = session.bus_names;
  if (!f.x11) {
    f.readable_input_devices = readable_input_devices();
    f.in_input_group = in_input_group();
  }
  return f;
}

std::unique_ptr<InputListeners> chosen_listeners() {
  const InputSourceChoice choice = choose_input_source(input_facts());
  remember_input_source_choice(choice);
  auto log = log::get_logger("awatch.input");
  if (choice.kind == InputSourceKind::kNone) {
    log->warn("{}", choice.message);
  } else {
    log->info("{}", choice.message);
  }
  switch (choice.kind) {
    case InputSourceKind::kX11Record:
      return make_x11_input_listeners();
    case InputSourceKind::kEvdev:
      return make_evdev_input_listeners();
    case InputSourceKind::kExtIdleNotify:
      return make_idle_input_listeners(
          [] { return make_wayland_idle_source(WaylandIdleProtocol::kExtIdleNotify); });
    case InputSourceKind::kKdeIdle:
      return make_idle_input_listeners(
          [] { return make_wayland_idle_source(WaylandIdleProtocol::kKdeIdle); });
    case InputSourceKind::kMutterIdle:
      return make_idle_input_listeners(make_mutter_idle_source);
    case InputSourceKind::kScreenSaver:
      return make_idle_input_listeners(make_screensaver_idle_source);
    case InputSourceKind::kNone:
      break;
  }
  return std::make_unique<NoInputListeners>();
}

}  // namespace

InputListeners& system_input_listeners() {
  static const std::unique_ptr<InputListeners> listeners = chosen_listeners();
  return *listeners;
}

}  // namespace vk::probes

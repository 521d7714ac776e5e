// The window probe of a Linux session: X11, a Wayland compositor's own, or
// none where no probe can answer rightly (window_probe_choice.h).
#include <cstdlib>

#include "common/logging.h"
#include "probes/linux/session_bus.h"
#include "probes/linux/window_probes.h"
#include "probes/window_probe.h"
#include "probes/window_probe_choice.h"

namespace vk::probes {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? "" : v;
}

// Stands for the probe a session lacks: every call fails with a short text,
// the full explanation having been logged once when it was chosen.
class UnavailableWindowProbe final : public WindowProbe {
 public:
  WindowSample get_window_info() override {
    throw WindowProbeError("windows are not recorded in this session: no window probe works here");
  }
};

}  // namespace

SessionFacts session_facts() {
  SessionFacts f;
  f.wayland_display = env("WAYLAND_DISPLAY");
  f.x_display = env("DISPLAY");
  f.current_desktop = env("XDG_CURRENT_DESKTOP");
  if (!f.wayland_display.empty()) {
    f.wayland_globals = wayland_globals();
    f.bus_names = session_bus_names();
  }
  return f;
}

std::unique_ptr<WindowProbe> make_platform_window_probe() {
  const WindowProbeChoice choice = choose_window_probe(session_facts());
  auto log = log::get_logger("awatch.window_probe");
  remember_window_probe_choice(choice);
  switch (choice.kind) {
    case WindowProbeKind::kX11:
      log->info("{}", choice.message);
      return make_x11_window_probe();
    case WindowProbeKind::kWlroots:
      log->info("{}", choice.message);
      return make_wlroots_window_probe();
    case WindowProbeKind::kGnome:
      log->info("{}", choice.message);
      return make_gnome_window_probe();
    case WindowProbeKind::kKwin:
      log->info("{}", choice.message);
      return make_kwin_window_probe();
    case WindowProbeKind::kNone:
      break;
  }
  log->error("{}", choice.message);
  return std::make_unique<UnavailableWindowProbe>();
}

}  // namespace vk::probes

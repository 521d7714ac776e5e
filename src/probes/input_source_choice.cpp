#include "probes/input_source_choice.h"

#include <mutex>

namespace vk::probes {
namespace {

bool has(const std::optional<std::set<std::string>>& names, const char* name) {
  return names && names->contains(name);
}

constexpr const char* kCountsNeedGroup =
    " Key strokes, drags and scrolls are not counted; to have them counted, add your user to "
    "the group `input` (sudo adduser $USER input, then log in again). Members of that group "
    "can read every input device, every key typed included, from any program they run.";

std::mutex& choice_mu() {
  static std::mutex mu;
  return mu;
}
std::optional<InputSourceChoice>& remembered() {
  static std::optional<InputSourceChoice> choice;  // guarded by choice_mu()
  return choice;
}

}  // namespace

InputSourceChoice choose_input_source(const InputFacts& f) {
  using K = InputSourceKind;
  if (f.x11) {
    return {K::kX11Record,
            "X11 session: key strokes, drags and scrolls are counted through the X server's "
            "RECORD extension"};
  }
  if (f.readable_input_devices > 0) {
    return {K::kEvdev,
            "Wayland session: key strokes, drags and scrolls are counted from the input "
            "devices (/dev/input/event*, " +
                std::to_string(f.readable_input_devices) + " readable" +
                (f.in_input_group ? ", as a member of the group `input`" : "") +
                "). Only counts are kept, never which key was pressed."};
  }
  const char* idle_by = nullptr;
  K kind = K::kNone;
  if (has(f.wayland_globals, "ext_idle_notifier_v1")) {
    kind = K::kExtIdleNotify;
    idle_by = "the compositor's idle notifications (ext-idle-notify-v1)";
  } else if (has(f.wayland_globals, "org_kde_kwin_idle")) {
    kind = K::kKdeIdle;
    idle_by = "the compositor's idle notifications (org_kde_kwin_idle)";
  } else if (has(f.bus_names, "org.gnome.Mutter.IdleMonitor")) {
    kind = K::kMutterIdle;
    idle_by = "GNOME's idle time (org.gnome.Mutter.IdleMonitor)";
  } else if (has(f.bus_names, "org.freedesktop.ScreenSaver")) {
    kind = K::kScreenSaver;
    idle_by = "the session's idle time (org.freedesktop.ScreenSaver)";
  }
  if (kind != K::kNone) {
    return {kind, std::string("Wayland session: whether you are working is told by ") + idle_by +
                      ", so idle stretches become blank periods rightly." + kCountsNeedGroup};
  }
  return {K::kNone,
          std::string("Wayland session: no input is seen, neither from the input devices nor "
                      "from an idle signal of the desktop, so every stretch of three minutes "
                      "becomes a blank period, work or not.") +
              kCountsNeedGroup};
}

const char* input_source_name(InputSourceKind kind) {
  switch (kind) {
    case InputSourceKind::kX11Record:
      return "x11";
    case InputSourceKind::kEvdev:
      return "evdev";
    case InputSourceKind::kExtIdleNotify:
      return "ext-idle-notify-v1";
    case InputSourceKind::kKdeIdle:
      return "org_kde_kwin_idle";
    case InputSourceKind::kMutterIdle:
      return "org.gnome.Mutter.IdleMonitor";
    case InputSourceKind::kScreenSaver:
      return "org.freedesktop.ScreenSaver";
    case InputSourceKind::kNone:
      break;
  }
  return "none";
}

void remember_input_source_choice(const InputSourceChoice& choice) {
  std::lock_guard lock(choice_mu());
  remembered() = choice;
}

std::optional<InputSourceChoice> remembered_input_source_choice() {
  std::lock_guard lock(choice_mu());
  return remembered();
}

}  // namespace vk::probes

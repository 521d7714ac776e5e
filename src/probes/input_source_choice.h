// Where the window watcher's recorder learns of the user's input.
//
// Under X11 the RECORD extension reports every key press, click and scroll.
// On Wayland no client sees global input: the input devices themselves
// (evdev) can be read by members of the `input` group, and the compositor or
// shell tells whether the user is idle. Counts need the devices; without them
// the idle signal still keeps the blank-period rule right.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace vk::probes {

enum class InputSourceKind {
  kX11Record,      // the X server's RECORD extension: counts
  kEvdev,          // /dev/input/event*: counts, never a key code
  kExtIdleNotify,  // ext_idle_notifier_v1 of the compositor: activity only
  kKdeIdle,        // org_kde_kwin_idle of the compositor: activity only
  kMutterIdle,     // org.gnome.Mutter.IdleMonitor on the session bus: activity only
  kScreenSaver,    // org.freedesktop.ScreenSaver's GetSessionIdleTime: activity only
  kNone,           // nothing: every stretch of 180 polls becomes a blank period
};

// What the session offers for input.
struct InputFacts {
  bool x11 = false;  // the window probe reads an X display
  // The interface names the Wayland compositor offers; nothing when unknown.
  std::optional<std::set<std::string>> wayland_globals;
  // The names owned on the session bus; nothing when it cannot be reached.
  std::optional<std::set<std::string>> bus_names;
  int readable_input_devices = 0;  // /dev/input/event* this process may read
  bool in_input_group = false;     // the process belongs to the group `input`
};

struct InputSourceChoice {
  InputSourceKind kind = InputSourceKind::kNone;
  // What is used and what it means for the records; for kNone also how to
  // get counts. For the log and the about page.
  std::string message;
};

// The source for `facts`. Pure: reads nothing but its argument.
InputSourceChoice choose_input_source(const InputFacts& facts);

// The name of `kind` in the probe-state file: "x11", "evdev",
// "ext-idle-notify-v1", "org_kde_kwin_idle", "org.gnome.Mutter.IdleMonitor",
// "org.freedesktop.ScreenSaver", "none".
const char* input_source_name(InputSourceKind kind);

// The choice the system's listeners were made with; nothing before that and
// on systems with one source. Thread-safe.
void remember_input_source_choice(const InputSourceChoice& choice);
std::optional<InputSourceChoice> remembered_input_source_choice();

}  // namespace vk::probes

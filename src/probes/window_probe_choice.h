// Which window probe fits the desktop session the program runs in.
//
// Under X11 the EWMH probe reads the active window. In a Wayland session the
// X server (XWayland) knows only the windows of X clients, so its answer would
// credit native Wayland windows to whatever X window was last in front: there
// a Wayland probe must answer, or none at all.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace vk::probes {

// What the session tells about itself.
struct SessionFacts {
  std::string wayland_display;  // WAYLAND_DISPLAY; empty when unset
  std::string x_display;        // DISPLAY; empty when unset
  std::string current_desktop;  // XDG_CURRENT_DESKTOP, e.g. "sway", "GNOME", "KDE"
  // The interface names the Wayland compositor offers; nothing when no
  // connection to it could be made.
  std::optional<std::set<std::string>> wayland_globals;
  // The names owned on the session bus; nothing when it cannot be reached
  // (or was not asked: only Wayland sessions need it).
  std::optional<std::set<std::string>> bus_names;
};

enum class WindowProbeKind {
  kX11,      // _NET_ACTIVE_WINDOW of the X display
  kWlroots,  // zwlr_foreign_toplevel_manager_v1 of the Wayland compositor
  kGnome,    // Ve-Karo's GNOME Shell extension on the session bus
  kKwin,     // a KWin script reporting to the probe on the session bus
  kNone,     // no probe can give right answers in this session
};

struct WindowProbeChoice {
  WindowProbeKind kind = WindowProbeKind::kNone;
  // For kNone: what is missing and how to enable it, one paragraph for the
  // log and the about page. For the others: a short note of what was chosen.
  std::string message;
};

// The note of the GNOME probe when it is chosen; the probe adds what the
// user must do when its extension does not run (gnome_extension.h).
inline constexpr const char* kGnomeProbeChosen =
    "Wayland session (GNOME): the active window is read through Ve-Karo's GNOME Shell "
    "extension (window-probe@ve-karo) on the session bus";

// The probe for `facts`. Pure: reads nothing but its argument.
WindowProbeChoice choose_window_probe(const SessionFacts& facts);

// The choice the system's probe was made with, kept for whoever shows the
// state of the program (the about page); nothing until the probe has been
// made, and on systems with only one probe. Thread-safe.
void remember_window_probe_choice(const WindowProbeChoice& choice);
std::optional<WindowProbeChoice> remembered_window_probe_choice();

// The facts of this process: its environment, and the globals of the Wayland
// display it names and the names on the session bus (short connections,
// closed again). Defined per system.
SessionFacts session_facts();

}  // namespace vk::probes

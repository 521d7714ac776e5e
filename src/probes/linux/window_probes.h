// The window probes of Linux desktops, and what chooses between them
// (linux/window_probe_select.cpp).
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "probes/window_probe.h"

namespace vk::probes {

// The probe of X11 sessions: the window named by the root window's
// _NET_ACTIVE_WINDOW (linux/window_probe_x11.cpp).
std::unique_ptr<WindowProbe> make_x11_window_probe();

// The probe of wlroots compositors (sway, Hyprland, river, labwc...): the
// activated toplevel of zwlr_foreign_toplevel_manager_v1 on the display named
// by WAYLAND_DISPLAY (linux/window_probe_wlroots.cpp). Connects on its first
// call and again after a lost connection.
std::unique_ptr<WindowProbe> make_wlroots_window_probe();

// The probe of GNOME Shell on Wayland: asks Ve-Karo's shell extension on the
// session bus (linux/window_probe_gnome.cpp).
std::unique_ptr<WindowProbe> make_gnome_window_probe();

// The probe of KWin on Wayland (Plasma 5 and 6): loads a KWin script that
// reports the active window to it on the session bus
// (linux/window_probe_kwin.cpp).
std::unique_ptr<WindowProbe> make_kwin_window_probe();

// What the GNOME probe answers while its shell extension does not run. The
// shell finds an extension installed during the session only at the next
// log-in; one it knows is enabled at once.
inline constexpr const char* kGnomeExtensionMissing =
    "the Ve-Karo GNOME Shell extension (window-probe@ve-karo) is not running: enable it with "
    "`gnome-extensions enable window-probe@ve-karo` (if it says the extension does not exist, "
    "log out and in again first)";

// The interface names of the globals the Wayland display named by
// WAYLAND_DISPLAY offers; nothing when it cannot be reached.
std::optional<std::set<std::string>> wayland_globals();

}  // namespace vk::probes

// The window probes of Linux desktops, and what chooses between them
// (window_probe_select_linux.cpp).
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "probes/window_probe.h"

namespace vk::awatch {

// The probe of X11 sessions: the window named by the root window's
// _NET_ACTIVE_WINDOW (window_probe_linux.cpp).
std::unique_ptr<WindowProbe> make_x11_window_probe();

// The probe of wlroots compositors (sway, Hyprland, river, labwc...): the
// activated toplevel of zwlr_foreign_toplevel_manager_v1 on the display named
// by WAYLAND_DISPLAY (window_probe_wlroots_linux.cpp). Connects on its first
// call and again after a lost connection.
std::unique_ptr<WindowProbe> make_wlroots_window_probe();

// The interface names of the globals the Wayland display named by
// WAYLAND_DISPLAY offers; nothing when it cannot be reached.
std::optional<std::set<std::string>> wayland_globals();

}  // namespace vk::awatch

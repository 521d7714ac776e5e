// The idle sources of Linux desktops (idle_source.h).
#pragma once

#include <memory>

#include "probes/idle_source.h"

namespace vk::probes {

enum class WaylandIdleProtocol { kExtIdleNotify, kKdeIdle };

// An idle notification of the compositor named by WAYLAND_DISPLAY, through
// `protocol` (linux/idle_source_wayland.cpp). Throws InputListenerError when
// the compositor cannot be reached or does not offer it.
std::unique_ptr<IdleSource> make_wayland_idle_source(WaylandIdleProtocol protocol);

// GNOME's idle time, org.gnome.Mutter.IdleMonitor on the session bus
// (linux/idle_source_dbus.cpp). Throws InputListenerError when it does not
// answer.
std::unique_ptr<IdleSource> make_mutter_idle_source();
// The session's idle time from org.freedesktop.ScreenSaver (KDE Plasma).
std::unique_ptr<IdleSource> make_screensaver_idle_source();

}  // namespace vk::probes

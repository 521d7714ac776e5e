// GET /api/ext/window_probe/: how the window watcher reads the window in
// front, for the dashboard's about page:
//   {"probe": "x11" | "wlroots" | "gnome" | "kwin" | "none", "message": "...",
//    "input": "x11" | "evdev" | "ext-idle-notify-v1" | "org_kde_kwin_idle" |
//             "org.gnome.Mutter.IdleMonitor" | "org.freedesktop.ScreenSaver" |
//             "none",
//    "input_message": "..."}
// where probe "none" means no window is recorded and the message says what to
// enable, and "input" names where the input counts (or only the idle signal)
// come from. Every member is null until a window watcher has run on this
// system (and always on systems with a single probe); the input members are
// null in a state written by a watcher that did not tell its input.
#pragma once

#include "rest/endpoint.h"

namespace vk::watchers {

class WindowProbeView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::watchers

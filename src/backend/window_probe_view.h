// GET /api/ext/window_probe/: how the window watcher reads the window in
// front, for the dashboard's about page:
//   {"probe": "x11" | "wlroots" | "none", "message": "..."}
// where "none" means no window is recorded and the message says what to
// enable. Both members are null until a window watcher has run on this system
// (and always on systems with a single probe).
#pragma once

#include "rest/endpoint.h"

namespace vk::backend {

class WindowProbeView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::backend

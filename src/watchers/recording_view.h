// /api/ext/recording/: whether recording is on, and the user's pause of it.
//
// GET answers
//   {"state": "recording" | "paused" | "stopped",
//    "paused_since": ISO date-time | null, "paused_until": ISO date-time | null,
//    "seconds_left": integer | null}
// where "stopped" means that no watcher of this program records (stopped from
// the tray, started with --no-watchers, or another kind of start), "paused"
// that they run but a pause holds, and the pause members are set whenever a
// pause holds (also while stopped).
// POST {"length": "15m" | "1h" | "tomorrow"} pauses from now, replacing any
// pause; DELETE ends the pause. Both answer like GET. The pause lives in a
// file of the data directory (common/recording_pause.h), which the watchers
// read at every poll.
#pragma once

#include "rest/endpoint.h"

namespace vk::watchers {

class RecordingView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
  rest::Response post(rest::RequestContext& ctx) override;
  rest::Response del(rest::RequestContext& ctx) override;
};

}  // namespace vk::watchers

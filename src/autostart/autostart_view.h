// /api/ext/autostart/: the switch "start at log-in".
//
// GET answers {"enabled": bool, "location": text}, where `location` names the
// entry (the XDG desktop file, the launch agent, the Run key value).
// PUT {"enabled": bool} adds or removes the entry and answers like GET; an
// entry that cannot be written answers 500 with {"detail": reason}.
#pragma once

#include "rest/endpoint.h"

namespace vk::autostart {

class AutostartView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
  rest::Response put(rest::RequestContext& ctx) override;
};

}  // namespace vk::autostart

#include "autostart/autostart_view.h"

#include "autostart/autostart.h"
#include "common/errors.h"
#include "common/json.h"
#include "rest/errors.h"

namespace vk::autostart {
namespace {

rest::Response state_answer(const autostart::Autostart& entry) {
  return rest::Response::json(200,
                              Json{{"enabled", entry.enabled()}, {"location", entry.location()}});
}

}  // namespace

rest::Response AutostartView::get(rest::RequestContext&) {
  return state_answer(*autostart::system_autostart(autostart::current_executable()));
}

rest::Response AutostartView::put(rest::RequestContext& ctx) {
  const Json& body = ctx.data();
  const Json enabled = body.is_object() ? body.value("enabled", Json()) : Json();
  if (!enabled.is_boolean()) throw InvalidInput("enabled は true か false で指定してください。");
  auto entry = autostart::system_autostart(autostart::current_executable());
  try {
    entry->set_enabled(enabled.get<bool>());
  } catch (const autostart::AutostartError& e) {
    throw rest::HttpError(
        500, rest::detail(std::string("自動起動を変更できませんでした: ") + e.what()), e.what());
  }
  return state_answer(*entry);
}

}  // namespace vk::autostart

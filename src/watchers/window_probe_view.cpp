#include "watchers/window_probe_view.h"

#include <fstream>
#include <sstream>

#include "common/json.h"

namespace vk::watchers {

rest::Response WindowProbeView::get(rest::RequestContext& ctx) {
  Json answer{
      {"probe", nullptr}, {"message", nullptr}, {"input", nullptr}, {"input_message", nullptr}};
  std::ifstream in(ctx.paths().window_probe_state(), std::ios::binary);
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    // The watcher writes the file whole (atomically); anything else in it is
    // not ours to show.
    Json state = Json::parse(text.str(), nullptr, false);
    if (state.is_object() && state.value("probe", Json()).is_string() &&
        state.value("message", Json()).is_string()) {
      answer["probe"] = state["probe"];
      answer["message"] = state["message"];
      if (state.value("input", Json()).is_string() &&
          state.value("input_message", Json()).is_string()) {
        answer["input"] = state["input"];
        answer["input_message"] = state["input_message"];
      }
    }
  }
  return rest::Response::json(200, answer);
}

}  // namespace vk::watchers

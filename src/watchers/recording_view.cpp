#include "watchers/recording_view.h"

#include <chrono>

#include "common/errors.h"
#include "common/json.h"
#include "common/recording_pause.h"

namespace vk::watchers {
namespace {

rest::Response state_answer(const AppPaths& paths, Instant at) {
  const auto pause = read_pause(recording_pause_file(paths.data_dir), at);
  const bool recording = read_recording_state(recording_state_file(paths.data_dir));
  Json answer;
  answer["state"] = !recording ? "stopped" : pause ? "paused" : "recording";
  answer["paused_since"] = pause ? Json(format_iso(pause->since)) : Json();
  answer["paused_until"] = pause ? Json(format_iso(pause->until)) : Json();
  answer["seconds_left"] =
      pause ? Json(std::chrono::ceil<std::chrono::seconds>(pause->until - at).count()) : Json();
  return rest::Response::json(200, answer);
}

}  // namespace

rest::Response RecordingView::get(rest::RequestContext& ctx) {
  return state_answer(ctx.paths(), ctx.clock().now());
}

rest::Response RecordingView::post(rest::RequestContext& ctx) {
  const Json& body = ctx.data();
  const Json length = body.is_object() ? body.value("length", Json()) : Json();
  const auto chosen =
      length.is_string() ? parse_pause_length(length.get<std::string>()) : std::nullopt;
  if (!chosen) {
    throw InvalidInput("一時停止の長さは 15m、1h、tomorrow のいずれかで指定してください。");
  }
  const Instant at = ctx.clock().now();
  write_pause(recording_pause_file(ctx.paths().data_dir), at, *chosen);
  return state_answer(ctx.paths(), at);
}

rest::Response RecordingView::del(rest::RequestContext& ctx) {
  clear_pause(recording_pause_file(ctx.paths().data_dir));
  return state_answer(ctx.paths(), ctx.clock().now());
}

}  // namespace vk::watchers

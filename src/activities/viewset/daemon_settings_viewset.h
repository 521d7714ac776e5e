// DaemonSettingsViewSet: GET, PUT, PATCH /api/Activity/DaemonSettings/<pk>/
// (pk ignored) on a settings file of the config folder: the audio settings
// file when `file` is "audio" in any letter case, the daemon settings file
// otherwise.
//
// GET: stores `process_id` (a decimal integer) as the watcher's process id
//   first, then answers the file's eleven-key view, or the empty view when the
//   file cannot be read.
// PUT, PATCH: merge the body object into the file, write it back, answer the
//   view of the merged object.
#pragma once

#include <filesystem>

#include "common/json.h"
#include "rest/endpoint.h"

namespace vk::activities {

class DaemonSettingsViewSet : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
  rest::Response put(rest::RequestContext& ctx) override { return update(ctx); }
  rest::Response patch(rest::RequestContext& ctx) override { return update(ctx); }

  rest::Response update(rest::RequestContext& ctx);
  std::filesystem::path settings_path(const rest::RequestContext& ctx) const;
  // The file's JSON value, or null when it cannot be read (logged).
  Json read(const rest::RequestContext& ctx) const;
};

}  // namespace vk::activities

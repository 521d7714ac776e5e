#include "activities/viewset/daemon_settings_viewset.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "activities/modules/client_info.h"
#include "activities/modules/settings_file.h"
#include "activities/serializers/audio_settings_serializer.h"
#include "common/logging.h"
#include "rest/field_input.h"
#include "rest/query_params.h"

namespace vk::activities {

std::filesystem::path DaemonSettingsViewSet::settings_path(const rest::RequestContext& ctx) const {
  return rest::lower_param(ctx, "file") == "audio" ? ctx.paths().audio_settings()
                                                   : ctx.paths().daemon_settings();
}

Json DaemonSettingsViewSet::read(const rest::RequestContext& ctx) const {
  std::string error;
  auto settings = read_settings_file(settings_path(ctx), &error);
  if (!settings) {
    SPDLOG_LOGGER_ERROR(log::server_logger("server.settings"), "{}", error);
    return nullptr;
  }
  if (!settings->is_object() && !settings->is_null()) {
    throw std::runtime_error("the settings file does not hold a JSON object");
  }
  return *settings;
}

rest::Response DaemonSettingsViewSet::get(rest::RequestContext& ctx) {
  if (auto pid = rest::integer_param(ctx, "process_id", rest::EmptyValue::kMalformed)) {
    ClientInfo::instance().setPid(*pid);
  }
  Json settings = read(ctx);
  if (settings.is_null()) return rest::Response::json(200, AudioSettingsSerializer::empty_view());
  return rest::Response::json(200, AudioSettingsSerializer::view(settings));
}

rest::Response DaemonSettingsViewSet::update(rest::RequestContext& ctx) {
  const Json& changes = ctx.data();
  if (!changes.is_object()) throw std::runtime_error("the settings change must be a JSON object");
  AudioSettingsSerializer::check_change(changes);
  Json settings = read(ctx);
  if (settings.is_null()) throw std::runtime_error("the settings file cannot be read");
  merge_settings(settings, changes);
  write_settings_file(settings_path(ctx), settings);
  return rest::Response::json(200, AudioSettingsSerializer::view(settings));
}

}  // namespace vk::activities

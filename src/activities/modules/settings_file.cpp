#include "activities/modules/settings_file.h"

#include "common/files.h"

namespace vk::activities {

std::optional<Json> read_settings_file(const std::filesystem::path& path, std::string* error) {
  try {
    return Json::parse(read_file(path));
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

void merge_settings(Json& settings, const Json& changes) {
  for (const auto& [key, value] : changes.items()) settings[key] = value;
}

std::string settings_text(const Json& settings) {
  return settings.dump(4, ' ', true, Json::error_handler_t::replace);
}

void write_settings_file(const std::filesystem::path& path, const Json& settings) {
  write_file_atomic(path, settings_text(settings));
}

}  // namespace vk::activities

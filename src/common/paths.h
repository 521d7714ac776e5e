// Where the program finds its shipped files and keeps its data.
#pragma once

#include <filesystem>

namespace vk {

struct AppPaths {
  std::filesystem::path data_dir;      // the application data directory
  std::filesystem::path resource_dir;  // the shipped files (template, page, icons, media)

  std::filesystem::path db() const { return data_dir / "db.sqlite3"; }
  std::filesystem::path config_dir() const { return data_dir / "config"; }
  std::filesystem::path audio_settings() const { return config_dir() / "audio_settings.json"; }
  std::filesystem::path daemon_settings() const { return config_dir() / "daemon_settings.json"; }
  std::filesystem::path logs_dir() const { return data_dir / "logs"; }
  std::filesystem::path port_file() const { return data_dir / "my_app_config.json"; }
  std::filesystem::path predictors_dir() const { return data_dir / "predictors"; }

  std::filesystem::path template_db() const { return resource_dir / "db.sqlite3"; }
  std::filesystem::path fixture() const { return resource_dir / "fixture.json"; }
  std::filesystem::path media_dir() const { return resource_dir / "media"; }
  std::filesystem::path audio_settings_template() const {
    return media_dir() / "audio_settings.json";
  }
  std::filesystem::path templates_dir() const { return resource_dir / "templates"; }
  std::filesystem::path frontend_dir() const { return resource_dir / "frontend"; }
};

}  // namespace vk

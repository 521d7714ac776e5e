// Where the program finds its shipped files and keeps its data.
#pragma once

#include <filesystem>

namespace vk {

struct AppPaths {
  std::filesystem::path data_dir;      // the application data directory
  std::filesystem::path resource_dir;  // the shipped files (template, page, icons, media)
  // The folder that receives uploads; empty means the media folder of the
  // resource directory. with_upload_dir chooses it.
  std::filesystem::path upload_dir;

  std::filesystem::path db() const { return data_dir / "db.sqlite3"; }
  std::filesystem::path config_dir() const { return data_dir / "config"; }
  std::filesystem::path audio_settings() const { return config_dir() / "audio_settings.json"; }
  std::filesystem::path daemon_settings() const { return config_dir() / "daemon_settings.json"; }
  // The privacy rules (privacy/rule_book.h).
  std::filesystem::path privacy_rules() const { return config_dir() / "privacy_rules.json"; }
  std::filesystem::path logs_dir() const { return data_dir / "logs"; }
  std::filesystem::path port_file() const { return data_dir / "my_app_config.json"; }
  std::filesystem::path predictors_dir() const { return data_dir / "predictors"; }
  std::filesystem::path data_media_dir() const { return data_dir / "media"; }
  // How the window watcher reads the window in front (written by the watcher,
  // read by the about page's endpoint).
  std::filesystem::path window_probe_state() const { return data_dir / "window_probe.json"; }

  std::filesystem::path template_db() const { return resource_dir / "db.sqlite3"; }
  std::filesystem::path fixture() const { return resource_dir / "fixture.json"; }
  // The media folder as shipped; /media/ also serves the names the upload
  // folder lacks from it.
  std::filesystem::path shipped_media_dir() const { return resource_dir / "media"; }
  // Where uploads are written, looked up and served from under /media/.
  std::filesystem::path media_dir() const {
    return upload_dir.empty() ? shipped_media_dir() : upload_dir;
  }
  // Where uploads are written while they arrive (common/spool_file.h): inside
  // the upload folder, so that a whole one is renamed into it, not copied.
  std::filesystem::path upload_spool_dir() const { return media_dir() / "upload"; }
  std::filesystem::path audio_settings_template() const {
    return shipped_media_dir() / "audio_settings.json";
  }
  std::filesystem::path templates_dir() const { return resource_dir / "templates"; }
  std::filesystem::path frontend_dir() const { return resource_dir / "frontend"; }
};

// `paths` with its upload folder chosen once for the run: the resource
// directory's media folder when this process may write there (into the
// resource directory when that folder does not exist yet), as in a build tree
// or an installation in the home folder; otherwise data_media_dir(), as for a
// system-wide installation. Creates nothing.
AppPaths with_upload_dir(AppPaths paths);

}  // namespace vk

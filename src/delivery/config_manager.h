// The watchers' configuration file, config.ini in the config folder of the
// application data directory, read in stand-alone mode.
//
// On first use the file is created with the default text (commented, UTF-8,
// readable and writable by its owner only: it holds the server password).
// Keys that an existing file lacks are added with their default values after
// the existing entries of their section; the file's own lines, comments and
// extra keys stay as they are. Section and key names are case-sensitive.
//
// Thread rule: one thread at a time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/app_dir.h"
#include "delivery/ini_document.h"

namespace vk::delivery {

// The default text for `platform`: one text whose audio device lines differ
// on Windows. The view stays valid for the life of the process.
std::string_view default_config_text(Platform platform);

class ConfigManager {
 public:
  // Opens config.ini in the config folder of get_app_dir(), creating the
  // folders and the file as needed and completing the file from the defaults.
  // Throws std::runtime_error when the data directory cannot be found
  // ("LOCALAPPDATA is not set"), vk::FileError when the file cannot be read
  // or written, and std::runtime_error naming the file and the line when it
  // cannot be parsed.
  ConfigManager();
  // The same, in `config_dir`, with the defaults of `platform`.
  explicit ConfigManager(std::filesystem::path config_dir, Platform platform = current_platform());

  // The value of `key` in `section`, or nothing when either is missing.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  // The same, or `fallback` when missing.
  std::string get(std::string_view section, std::string_view key, std::string_view fallback) const;

  // Adds the sections and keys of the defaults that the file lacks; saves
  // when it added anything. Answers whether it did.
  bool merge_with_default();
  // Writes the configuration back to config_file(), owner-only.
  void save() const;

  // DEFAULT Data_file_path resolved: a value beginning with "./" stands for
  // the config folder followed by the rest of the value; any other value is
  // used unchanged.
  std::string data_file_path() const;

  const std::filesystem::path& config_dir() const { return config_dir_; }
  const std::filesystem::path& config_file() const { return config_file_; }
  const IniDocument& config() const { return config_; }
  const IniDocument& default_config() const { return default_config_; }

 private:
  std::filesystem::path config_dir_;
  std::filesystem::path config_file_;
  IniDocument default_config_;
  IniDocument config_;
};

}  // namespace vk::delivery

#include "delivery/config_manager.h"

#include <fmt/format.h>

#include <stdexcept>

#include "common/files.h"
#include "common/logging.h"

namespace vk::delivery {
namespace fs = std::filesystem;

namespace {

// Keep this byte for byte: a new file gets exactly this text, with the audio
// lines of its system filled in.
constexpr std::string_view kDefaultConfigTemplate =
    "\n"
    "[DEFAULT]\n"
    "# ウインドウ情報の取得間隔(秒)\n"
    "Poll_time = 1\n"
    "\n"
    "# タイムゾーン\n"
    "Time_zone = Asia/Tokyo\n"
    "\n"
    "#取得したイベントをどこに出力するかを設定\n"
    "#   HttpEventProducerLocal : ローカルにあるHTTPサーバ\n"
    "#   HttpEventProducer : リモートのHTTPサーバ\n"
    "#   FileEventProducer : ローカルファイル(csv形式で) \n"
    "Ev_producer_class = HttpEventProducer\n"
    "\n"
    "# Http出力の場合の送信先URL\n"
    "Post_url = http://127.0.0.1:8000/vx/\n"
    "\n"
    "# サーバー認証のためのユーザ名、パスワード\n"
    "User_name =\n"
    "Password =\n"
    "\n"
    "# ファイル出力の場合の出力先とエンコーディング\n"
    "Data_file_path = ./data/\n"
    "Encoding = utf-8\n"
    "\n"
    "# ファイル出力先を切り替えるタイミング\n"
    "#   day : 一日単位\n"
    "#   week : 週単位\n"
    "#   month : 月単位\n"
    "File_rotate = day\n"
    "\n"
    "[Audio]\n"
    "# Audio設定をどこから読み込むかを指定\n"
    "# local: このファイルから読み込み\n"
    "# remote: httpサーバーから読み込み\n"
    "AUDIO_CONFIG_SOURCE = local \n"
    "\n"
    "AUDIO_CONFIG_TARGET = config.ini\n"
    "AUDIO_FILE_PREFIX = audio-\n"
    "Poll_time = 0.2\n"
    "Loop_back_device = {loop_back_device}\n"
    "Host_api = {host_api}\n"
    "FORMAT = int16\n"
    "CHANNELS = 1\n"
    "RATE = {rate}\n"
    "CHUNK = 1024\n"
    "Silence_threshold = 10\n"
    "Start_frame_threshold = 10\n"
    "End_frame_threshold = 50\n"
    "\n"
    "#送信リトライ間隔(Poll_time x RETRY_INTERVAL 秒)\n"
    "RETRY_INTERVAL = 50\n";

// The audio device lines of one system's defaults.
struct AudioDefaults {
  const char* loop_back_device;
  const char* host_api;
  int rate;
};

std::string default_config_for(const AudioDefaults& audio) {
  return fmt::format(kDefaultConfigTemplate, fmt::arg("loop_back_device", audio.loop_back_device),
                     fmt::arg("host_api", audio.host_api), fmt::arg("rate", audio.rate));
}

IniDocument parse_file(const fs::path& file, std::string_view text) {
  try {
    return IniDocument::parse(text);
  } catch (const IniError& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

}  // namespace

std::string_view default_config_text(Platform platform) {
  static const std::string kOthers = default_config_for({"BlackHole", "Core Audio", 44100});
  static const std::string kWindows = default_config_for({"VB-Audio", "Windows WASAPI", 48000});
  return platform == Platform::kWindows ? kWindows : kOthers;
}

ConfigManager::ConfigManager() : ConfigManager(get_app_dir() / "config") {}

ConfigManager::ConfigManager(fs::path config_dir, Platform platform)
    : config_dir_(std::move(config_dir)),
      config_file_(config_dir_ / "config.ini"),
      default_config_(IniDocument::parse(default_config_text(platform))) {
  fs::create_directories(config_dir_);
  if (!fs::exists(config_file_)) {
    write_file_atomic(config_file_, default_config_text(platform), FileAccess::kOwnerOnly);
    log::get_logger("awatch.config")->info("created {}", config_file_.string());
  }
  config_ = parse_file(config_file_, read_file(config_file_));
  merge_with_default();
}

bool ConfigManager::merge_with_default() {
  bool added = false;
  for (const auto& section : default_config_.sections()) {
    if (!config_.has_section(section)) {
      config_.add_section(section);
      added = true;
    }
    for (const auto& key : default_config_.keys(section)) {
      if (config_.get(section, key)) continue;
      config_.set(section, key, *default_config_.get(section, key));
      added = true;
    }
  }
  if (added) {
    save();
    log::get_logger("awatch.config")
        ->info("added the missing default settings to {}", config_file_.string());
  }
  return added;
}

void ConfigManager::save() const {
  write_file_atomic(config_file_, config_.text(), FileAccess::kOwnerOnly);
}

std::optional<std::string> ConfigManager::get(std::string_view section,
                                              std::string_view key) const {
  return config_.get(section, key);
}

std::string ConfigManager::get(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
  return get(section, key).value_or(std::string(fallback));
}

std::string ConfigManager::data_file_path() const {
  std::string value = get("DEFAULT", "Data_file_path", "");
  if (value.rfind("./", 0) != 0) return value;
  return (config_dir_ / "").string() + value.substr(2);
}

}  // namespace vk::delivery

// The audio settings: the eleven keys of the settings files and their view.
#pragma once

#include <cstddef>
#include <string>

#include "common/json.h"

namespace vk::activities {

// The server's record of the default audio settings; a fresh installation's
// settings file holds these values.
struct AudioSettings {
  double Poll_time = 0.2;
  std::string Loop_back_device = "BlackHole";
  std::string Host_api = "Core Audio";
  std::string FORMAT = "int16";
  std::int64_t CHANNELS = 1;
  std::int64_t RATE = 44100;
  std::int64_t CHUNK = 1024;
  std::int64_t Silence_threshold = 10;
  std::int64_t Start_frame_threshold = 10;
  std::int64_t End_frame_threshold = 50;
  std::int64_t RETRY_INTERVAL = 50;

  Json to_json() const;
};

// The fixed view of a settings object: the eleven keys in order, each
// converted to its type (number, integer, text); null stays null. Keys beyond
// the eleven are not shown.
class AudioSettingsSerializer {
 public:
  // Throws std::runtime_error when a key is missing or its value cannot be
  // converted (an unexpected failure: 500).
  static Json view(const Json& settings);
  // The view of a file that cannot be read: null numbers, empty texts.
  static Json empty_view();
  // Refuses a change of a settings file (a JSON object) that sets anything
  // but the eleven keys, or sets one to a value of another type or beyond a
  // sane range: texts up to kMaxSettingText characters, numbers positive
  // (thresholds may be 0) and within the ranges of an audio device. Throws
  // rest::ValidationError with the messages under the keys concerned.
  static void check_change(const Json& changes);

  static constexpr std::size_t kMaxSettingText = 128;
};

}  // namespace vk::activities

#include "activities/serializers/audio_settings_serializer.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "common/text.h"
#include "rest/errors.h"
#include "rest/field_input.h"
#include "rest/json_writer.h"

namespace vk::activities {
namespace {

enum class Kind { kNumber, kInteger, kText };

struct Key {
  const char* name;
  Kind kind;
  // The values a change may set (numbers only).
  double min;
  double max;
};

constexpr Key kKeys[] = {
    {"Poll_time", Kind::kNumber, 0.001, 3600},
    {"Loop_back_device", Kind::kText, 0, 0},
    {"Host_api", Kind::kText, 0, 0},
    {"FORMAT", Kind::kText, 0, 0},
    {"CHANNELS", Kind::kInteger, 1, 64},
    {"RATE", Kind::kInteger, 1, 1'000'000},
    {"CHUNK", Kind::kInteger, 1, 1 << 20},
    {"Silence_threshold", Kind::kInteger, 0, 1'000'000'000},
    {"Start_frame_threshold", Kind::kInteger, 0, 1'000'000'000},
    {"End_frame_threshold", Kind::kInteger, 0, 1'000'000'000},
    {"RETRY_INTERVAL", Kind::kInteger, 1, 1'000'000'000},
};

std::string range_text(double min, double max) {
  std::string out;
  if (min == static_cast<double>(static_cast<std::int64_t>(min))) {
    out += std::to_string(static_cast<std::int64_t>(min));
  } else {
    rest::append_json_double(out, min);
  }
  return out + " から " + std::to_string(static_cast<std::int64_t>(max)) +
         " までの値を入力してください。";
}

// Why `v` may not be set as `key`, or nothing when it may.
std::optional<std::string> change_refusal(const Key& key, const Json& v) {
  switch (key.kind) {
    case Kind::kText: {
      if (!v.is_string()) return "文字列を入力してください。";
      if (text::count_chars(v.get_ref<const std::string&>()) >
          AudioSettingsSerializer::kMaxSettingText) {
        return rest::messages::max_length(AudioSettingsSerializer::kMaxSettingText);
      }
      return std::nullopt;
    }
    case Kind::kNumber:
    case Kind::kInteger: {
      if (v.is_boolean() || v.is_null() || v.is_structured()) {
        return std::string(key.kind == Kind::kNumber ? rest::messages::kNumber
                                                     : rest::messages::kInteger);
      }
      std::optional<double> d;
      if (key.kind == Kind::kNumber) {
        d = rest::read_number(v);
      } else if (auto n = rest::read_whole_number(v)) {
        d = static_cast<double>(*n);
      }
      if (!d) {
        return std::string(key.kind == Kind::kNumber ? rest::messages::kNumber
                                                     : rest::messages::kInteger);
      }
      if (*d < key.min || *d > key.max) {
        return range_text(key.min, key.max);
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

[[noreturn]] void refuse(const char* key, const Json& v, const char* want) {
  throw std::runtime_error(std::string("audio settings: ") + key + " = " + v.dump() + " is not " +
                           want);
}

Json as_number(const char* key, const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (auto d = rest::read_number(v)) return *d;
  refuse(key, v, "a number");
}

Json as_integer(const char* key, const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(std::trunc(d));
    refuse(key, v, "an integer");
  }
  if (v.is_number_integer()) return v;
  if (v.is_string()) {
    std::string_view s = text::trim(v.get_ref<const std::string&>());
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t n = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    if (!s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size()) return n;
  }
  refuse(key, v, "an integer");
}

Json as_text(const Json& v) {
  if (v.is_string()) return v;
  if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
  if (v.is_number_float()) {
    std::string out;
    rest::append_json_double(out, v.get<double>());
    return out;
  }
  return v.dump();
}

}  // namespace

Json AudioSettings::to_json() const {
  Json j = Json::object();
  j["Poll_time"] = Poll_time;
  j["Loop_back_device"] = Loop_back_device;
  j["Host_api"] = Host_api;
  j["FORMAT"] = FORMAT;
  j["CHANNELS"] = CHANNELS;
  j["RATE"] = RATE;
  j["CHUNK"] = CHUNK;
  j["Silence_threshold"] = Silence_threshold;
  j["Start_frame_threshold"] = Start_frame_threshold;
  j["End_frame_threshold"] = End_frame_threshold;
  j["RETRY_INTERVAL"] = RETRY_INTERVAL;
  return j;
}

Json AudioSettingsSerializer::view(const Json& settings) {
  Json out = Json::object();
  for (const Key& k : kKeys) {
    auto it = settings.find(k.name);
    if (it == settings.end())
      throw std::runtime_error(std::string("audio settings: ") + k.name + " is missing");
    const Json& v = *it;
    if (v.is_null()) {
      out[k.name] = nullptr;
      continue;
    }
    switch (k.kind) {
      case Kind::kNumber:
        out[k.name] = as_number(k.name, v);
        break;
      case Kind::kInteger:
        out[k.name] = as_integer(k.name, v);
        break;
      case Kind::kText:
        out[k.name] = as_text(v);
        break;
    }
  }
  return out;
}

Json AudioSettingsSerializer::empty_view() {
  Json out = Json::object();
  for (const Key& k : kKeys) {
    if (k.kind == Kind::kText) {
      out[k.name] = "";
    } else {
      out[k.name] = nullptr;
    }
  }
  return out;
}

void AudioSettingsSerializer::check_change(const Json& changes) {
  Json errors = Json::object();
  bool unknown = false;
  for (const auto& [name, value] : changes.items()) {
    const Key* key = nullptr;
    for (const auto& k : kKeys) {
      if (name == k.name) key = &k;
    }
    if (!key) {
      // Not quoted back: a key may be of any length.
      unknown = true;
    } else if (auto refusal = change_refusal(*key, value)) {
      errors[name] = Json::array({*refusal});
    }
  }
  if (unknown)
    errors["non_field_errors"] = Json::array({"知られていない設定項目は変更できません。"});
  if (!errors.empty()) throw rest::ValidationError(std::move(errors));
}

}  // namespace vk::activities

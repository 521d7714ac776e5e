#include "activities/serializers/audio_settings_serializer.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "common/text.h"
#include "rest/field_input.h"
#include "rest/json_writer.h"

namespace vk::activities {
namespace {

enum class Kind { kNumber, kInteger, kText };

struct Key {
  const char* name;
  Kind kind;
};

constexpr Key kKeys[] = {
    {"Poll_time", Kind::kNumber},
    {"Loop_back_device", Kind::kText},
    {"Host_api", Kind::kText},
    {"FORMAT", Kind::kText},
    {"CHANNELS", Kind::kInteger},
    {"RATE", Kind::kInteger},
    {"CHUNK", Kind::kInteger},
    {"Silence_threshold", Kind::kInteger},
    {"Start_frame_threshold", Kind::kInteger},
    {"End_frame_threshold", Kind::kInteger},
    {"RETRY_INTERVAL", Kind::kInteger},
};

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

}  // namespace vk::activities

#include "common/recording_pause.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "common/files.h"
#include "common/logging.h"

#ifdef _WIN32
#include <process.h>
#define VK_GETPID _getpid
#else
#include <unistd.h>
#define VK_GETPID ::getpid
#endif

namespace vk {
namespace {

std::optional<nlohmann::json> read_json_object(const std::filesystem::path& file) {
  std::string text;
  try {
    text = read_file(file);
  } catch (const FileError&) {
    return std::nullopt;
  }
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  return j;
}

std::optional<Instant> instant_member(const nlohmann::json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return parse_stored(it->get<std::string>());
}

}  // namespace

std::filesystem::path recording_pause_file(const std::filesystem::path& data_dir) {
  return data_dir / "pause.json";
}

std::filesystem::path recording_state_file(const std::filesystem::path& data_dir) {
  return data_dir / "recording.json";
}

std::optional<PauseLength> parse_pause_length(std::string_view text) {
  if (text == "15m") return PauseLength::kQuarterHour;
  if (text == "1h") return PauseLength::kHour;
  if (text == "tomorrow") return PauseLength::kUntilTomorrow;
  return std::nullopt;
}

Instant pause_end(PauseLength length, Instant now, const date::time_zone* zone) {
  using namespace std::chrono;
  switch (length) {
    case PauseLength::kQuarterHour:
      return now + minutes(15);
    case PauseLength::kHour:
      return now + hours(1);
    case PauseLength::kUntilTomorrow:
      break;
  }
  const auto local =
      date::local_time<microseconds>((now + zone_offset(zone, now)).time_since_epoch());
  const auto tomorrow = date::floor<date::days>(local) + date::days(1);
  return from_wall_clock(zone, date::local_time<microseconds>(tomorrow));
}

std::optional<RecordingPause> read_pause(const std::filesystem::path& file, Instant now) {
  auto j = read_json_object(file);
  if (!j) return std::nullopt;
  auto since = instant_member(*j, "since");
  auto until = instant_member(*j, "until");
  if (!since || !until || *until <= *since || now >= *until) return std::nullopt;
  return RecordingPause{*since, *until};
}

RecordingPause write_pause(const std::filesystem::path& file, Instant now, PauseLength length,
                           const date::time_zone* zone) {
  RecordingPause pause{now, pause_end(length, now, zone)};
  nlohmann::ordered_json j;
  j["since"] = format_stored(pause.since);
  j["until"] = format_stored(pause.until);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  write_file_atomic(file, j.dump());
  return pause;
}

void clear_pause(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (ec) throw FileError("cannot remove " + file.string() + ": " + ec.message());
}

void write_recording_state(const std::filesystem::path& file, bool recording) {
  nlohmann::ordered_json j;
  j["pid"] = static_cast<long long>(VK_GETPID());
  j["recording"] = recording;
  try {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    write_file_atomic(file, j.dump());
  } catch (const std::exception& e) {
    log::get_logger()->warn("the recording state was not written: {}", e.what());
  }
}

bool read_recording_state(const std::filesystem::path& file) {
  auto j = read_json_object(file);
  if (!j) return false;
  auto pid = j->find("pid");
  auto recording = j->find("recording");
  if (pid == j->end() || !pid->is_number_integer() || recording == j->end() ||
      !recording->is_boolean()) {
    return false;
  }
  return pid->get<long long>() == static_cast<long long>(VK_GETPID()) && recording->get<bool>();
}

}  // namespace vk

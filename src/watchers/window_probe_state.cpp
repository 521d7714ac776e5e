#include "watchers/window_probe_state.h"

#include <nlohmann/json.hpp>

#include "common/files.h"
#include "common/logging.h"
#include "probes/input_listener.h"
#include "probes/window_probe.h"

namespace vk::awatch {

std::string window_probe_state_json(const WindowProbeChoice& choice,
                                    const std::optional<InputSourceChoice>& input) {
  const char* kind = "none";
  switch (choice.kind) {
    case WindowProbeKind::kX11:
      kind = "x11";
      break;
    case WindowProbeKind::kWlroots:
      kind = "wlroots";
      break;
    case WindowProbeKind::kGnome:
      kind = "gnome";
      break;
    case WindowProbeKind::kKwin:
      kind = "kwin";
      break;
    case WindowProbeKind::kNone:
      break;
  }
  nlohmann::ordered_json j;
  j["probe"] = kind;
  j["message"] = choice.message;
  if (input) {
    j["input"] = input_source_name(input->kind);
    j["input_message"] = input->message;
  }
  return j.dump();
}

void publish_window_probe_state(const std::filesystem::path& file) {
  try {
    system_window_probe().get_window_info();
  } catch (const std::exception&) {
    // Only the choice matters here; the watcher reports failed samples itself.
  }
  system_input_listeners();
  auto choice = remembered_window_probe_choice();
  if (!choice) return;
  try {
    std::filesystem::create_directories(file.parent_path());
    write_file_atomic(file, window_probe_state_json(*choice, remembered_input_source_choice()));
  } catch (const std::exception& e) {
    log::get_logger("awatch.aw_start")
        ->warn("the window probe's state was not written: {}", e.what());
  }
}

}  // namespace vk::awatch

#include "watchers/window_probe_state.h"

#include <nlohmann/json.hpp>

#include "common/files.h"
#include "common/logging.h"
#include "probes/input_listener.h"
#include "probes/window_probe.h"

namespace vk::watchers {

std::string window_probe_state_json(const probes::WindowProbeChoice& choice,
                                    const std::optional<probes::InputSourceChoice>& input) {
  const char* kind = "none";
  switch (choice.kind) {
    case probes::WindowProbeKind::kX11:
      kind = "x11";
      break;
    case probes::WindowProbeKind::kWlroots:
      kind = "wlroots";
      break;
    case probes::WindowProbeKind::kGnome:
      kind = "gnome";
      break;
    case probes::WindowProbeKind::kKwin:
      kind = "kwin";
      break;
    case probes::WindowProbeKind::kNone:
      break;
  }
  nlohmann::ordered_json j;
  j["probe"] = kind;
  j["message"] = choice.message;
  if (input) {
    j["input"] = probes::input_source_name(input->kind);
    j["input_message"] = input->message;
  }
  return j.dump();
}

void publish_window_probe_state(const std::filesystem::path& file) {
  try {
    probes::system_window_probe().get_window_info();
  } catch (const std::exception&) {
    // Only the choice matters here; the watcher reports failed samples itself.
  }
  probes::system_input_listeners();
  auto choice = probes::remembered_window_probe_choice();
  if (!choice) return;
  try {
    std::filesystem::create_directories(file.parent_path());
    write_file_atomic(file,
                      window_probe_state_json(*choice, probes::remembered_input_source_choice()));
  } catch (const std::exception& e) {
    log::get_logger("awatch.aw_start")
        ->warn("the window probe's state was not written: {}", e.what());
  }
}

}  // namespace vk::watchers

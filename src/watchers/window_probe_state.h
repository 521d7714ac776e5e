// The window probe's state as the dashboard shows it: which probe reads the
// window in front, or why none can, kept in a small JSON file of the data
// directory so that the server, which shares nothing in memory with the
// watchers, can answer it, with the source of the input counts beside it:
//   {"probe": "x11" | "wlroots" | "gnome" | "kwin" | "none", "message": "...",
//    "input": "x11" | "evdev" | "ext-idle-notify-v1" | ... | "none",
//    "input_message": "..."}
// (input_source_name() gives the input names).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "probes/input_source_choice.h"
#include "probes/window_probe_choice.h"

namespace vk::watchers {

// The JSON text of `choice` and of `input`; without `input`, the two input
// members are left out.
std::string window_probe_state_json(
    const probes::WindowProbeChoice& choice,
    const std::optional<probes::InputSourceChoice>& input = std::nullopt);

// Makes the system probe choose (one call of it, whose answer is dropped) and
// the system's input listeners too, and writes both choices to `file`. Systems with a single probe
// have no choice and write nothing. Never throws: a file that cannot be written is logged.
void publish_window_probe_state(const std::filesystem::path& file);

}  // namespace vk::watchers

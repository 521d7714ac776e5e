// The window probe's state as the dashboard shows it: which probe reads the
// window in front, or why none can, kept in a small JSON file of the data
// directory so that the server, which shares nothing in memory with the
// watchers, can answer it:
//   {"probe": "x11" | "wlroots" | "none", "message": "..."}
#pragma once

#include <filesystem>
#include <string>

#include "probes/window_probe_choice.h"

namespace vk::awatch {

// The JSON text of `choice`.
std::string window_probe_state_json(const WindowProbeChoice& choice);

// Makes the system probe choose (one call of it, whose answer is dropped) and
// writes its choice to `file`. Systems with a single probe have no choice and
// write nothing. Never throws: a file that cannot be written is logged.
void publish_window_probe_state(const std::filesystem::path& file);

}  // namespace vk::awatch

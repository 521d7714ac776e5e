// The application name of a Wayland window, from its app id.
//
// Wayland tells a window's app id, not its process. The app id names the
// application's desktop entry (<app id>.desktop); the program that entry runs
// is the name an X11 session would have given (the executable's file name),
// so the same application keeps one name on both. Without a desktop entry the
// app id itself is the name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vk::probes {

// The folders holding applications/*.desktop, most important first:
// XDG_DATA_HOME (else ~/.local/share), then XDG_DATA_DIRS (else
// /usr/local/share:/usr/share).
std::vector<std::filesystem::path> desktop_entry_dirs();

// The file name of the program that the first desktop entry named after
// `app_id` (as given, else in lower case) in `data_dirs`/applications runs
// (its Exec key, past an `env VAR=value` prefix). `app_id` itself when no
// entry names a program; empty only when `app_id` is empty.
std::string app_name_for_app_id(const std::string& app_id,
                                const std::vector<std::filesystem::path>& data_dirs);

}  // namespace vk::probes

// Command-line options of the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vk::shell {

struct Options {
  bool headless = false;     // no splash, tray or dialogs; run until SIGINT/SIGTERM
  bool no_watchers = false;  // start no watcher threads (and skip the pause before them)
  // Run only the two watchers, configured by config/config.ini of the data
  // directory, until SIGINT/SIGTERM: no database, server, tray or dialogs.
  bool stand_alone = false;
  std::optional<std::filesystem::path> resources;  // the resource directory
  bool help = false;
};

// Parses argv[1..]; throws std::invalid_argument naming a bad argument.
Options parse_options(const std::vector<std::string>& args);

std::string usage();

// The resource directory: the option, else "resources" beside the executable.
std::filesystem::path resource_dir(const Options& options, const std::filesystem::path& argv0);

}  // namespace vk::shell

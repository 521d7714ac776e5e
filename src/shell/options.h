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

// The resource directory: the option, else the one found from the
// executable's folder by resource_dir_near.
std::filesystem::path resource_dir(const Options& options, const std::filesystem::path& argv0);

// The resource directory of a program in `program_dir`: "resources" in that
// folder when it exists (a build tree), else `program_dir/installed` when that
// exists (an installation), else "resources" again, as the place to name in
// errors. The answer is lexically normal.
std::filesystem::path resource_dir_near(const std::filesystem::path& program_dir,
                                        const std::filesystem::path& installed);

// Where an installation keeps the resource directory, relative to the
// program's folder: "../share/ve-karo" for bin/ve-karo.
std::filesystem::path installed_resources_from_bin();

}  // namespace vk::shell

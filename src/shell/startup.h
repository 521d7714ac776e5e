// The program's start-up sequence and lifetime, without any user interface:
// logging, the producer override, the signal handler, the database, the port,
// the server, the settings-change watcher, the watchers, then waiting for
// SIGINT or SIGTERM.
#pragma once

#include <string>
#include <vector>

#include "common/paths.h"
#include "shell/options.h"
#include "shell/watcher_runs.h"

namespace vk::shell {

inline constexpr const char* CURRENT_VERSION = "3.6";

// Runs the program until a quit signal; answers the process exit code.
// Errors of the start-up steps propagate to the caller.
int run_headless(const Options& options, const AppPaths& paths, WatcherEntries watchers);

}  // namespace vk::shell

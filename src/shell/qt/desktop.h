// The normal start of the program with its windows: the splash, on Windows
// the legacy data migration, the start-up sequence with the port dialog in a
// child process, then the tray loop on the main thread.
#pragma once

#include "common/paths.h"
#include "shell/options.h"
#include "shell/watcher_runs.h"

namespace vk::shell::qt {

// Runs until the tray's quit item or a quit signal; answers the exit code.
// Must be called on the main thread before any other thread starts; needs
// can_show_windows(). Errors of the start-up steps propagate to the caller.
int run_desktop(const Options& options, const AppPaths& paths, WatcherEntries watchers, int& argc,
                char** argv);

}  // namespace vk::shell::qt

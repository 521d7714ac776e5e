// The watcher runs this build starts: the audio watcher and the window
// watcher with the probes of the running system.
#pragma once

#include "shell/watcher_runs.h"

namespace vk::shell {

WatcherEntries system_watchers();

}  // namespace vk::shell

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

namespace vk::bootstrap {
class PortPrompt;
}

namespace vk::shell {

inline constexpr const char* CURRENT_VERSION = "3.6";

class SignalWaiter;

// What the start-up sequence asks of the user interface.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Asks for another port when the remembered one cannot be bound.
  virtual bootstrap::PortPrompt& port_prompt() = 0;
  // Runs on the main thread once the watchers have started, until the user
  // quits or `signals` reports a quit signal.
  virtual void run(WatcherRuns& runs, SignalWaiter& signals) = 0;
};

// The start-up sequence from logging on, then `front_end.run`; answers the
// process exit code. `signals` must have been created before any thread.
// Errors of the start-up steps propagate to the caller.
int run_shell(const Options& options, const AppPaths& paths, WatcherEntries watchers,
              SignalWaiter& signals, FrontEnd& front_end);

// Runs the program without any window until a quit signal; answers the
// process exit code. Errors of the start-up steps propagate to the caller.
int run_headless(const Options& options, const AppPaths& paths, WatcherEntries watchers);

}  // namespace vk::shell

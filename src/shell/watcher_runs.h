// The shell state: whether recording is on, and the current run of each
// watcher with its thread and stop flag.
//
// Thread rule: every operation takes the shell lock for its whole length, so a
// restart from the settings-change watcher never overlaps a stop or start from
// the tray, and there is never more than one run of each watcher. Stopping
// waits for the run's thread while the lock is held.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/stop_flag.h"

namespace vk::shell {

// The body of a watcher run: returns once its stop flag is set.
using WatcherEntry = std::function<void(StopFlag& stop, bool stand_alone, int port)>;

struct WatcherEntries {
  WatcherEntry audio;  // may be empty when this build has no such watcher
  WatcherEntry window;
};

class WatcherRuns {
 public:
  // Told whether recording is on after every start and stop, under the shell
  // lock (so in the order of the changes).
  using StateListener = std::function<void(bool recording)>;

  WatcherRuns(int port, WatcherEntries entries, StateListener on_state = {});
  ~WatcherRuns();  // stops both runs
  WatcherRuns(const WatcherRuns&) = delete;
  WatcherRuns& operator=(const WatcherRuns&) = delete;

  // Start-up steps: start both runs (recording on).
  void start_initial();
  void start_running();
  void stop_running();
  // Inverts is_running and starts or stops accordingly.
  void toggle_action();
  // Restarts the audio run while recording is on; nothing while it is off.
  void term_handler();

  bool is_running() const;
  int port() const { return port_; }

 private:
  struct Run {
    std::thread thread;
    std::unique_ptr<StopFlag> stop;
    std::shared_ptr<std::atomic<bool>> alive;
  };
  void start_audio_locked();
  void start_window_locked();
  void start_run_locked(Run& run, const WatcherEntry& entry);
  static bool stop_run_locked(Run& run);
  void stop_running_locked();
  void tell_locked(bool recording);

  const int port_;
  const WatcherEntries entries_;
  const StateListener on_state_;
  mutable std::mutex mu_;
  bool is_running_ = true;  // guarded by mu_
  Run audio_;               // guarded by mu_
  Run window_;              // guarded by mu_
};

}  // namespace vk::shell

#include "shell/watcher_runs.h"

#include <iostream>

#include "common/logging.h"

namespace vk::shell {

WatcherRuns::WatcherRuns(int port, WatcherEntries entries, StateListener on_state)
    : port_(port), entries_(std::move(entries)), on_state_(std::move(on_state)) {}

WatcherRuns::~WatcherRuns() {
  std::lock_guard lock(mu_);
  stop_run_locked(audio_);
  stop_run_locked(window_);
  tell_locked(false);
}

void WatcherRuns::tell_locked(bool recording) {
  if (on_state_) on_state_(recording);
}

void WatcherRuns::start_run_locked(Run& run, const WatcherEntry& entry) {
  if (run.thread.joinable()) run.thread.join();  // a run that ended by itself
  run.stop = std::make_unique<StopFlag>();
  run.alive = std::make_shared<std::atomic<bool>>(true);
  if (!entry) {
    run.alive->store(false);
    return;
  }
  run.thread = std::thread([entry, stop = run.stop.get(), alive = run.alive, port = port_] {
    entry(*stop, false, port);
    alive->store(false);
  });
}

bool WatcherRuns::stop_run_locked(Run& run) {
  bool was_alive = run.alive && run.alive->load() && run.thread.joinable();
  if (was_alive) run.stop->set();
  if (run.thread.joinable()) run.thread.join();
  return was_alive;
}

void WatcherRuns::start_audio_locked() {
  log::get_logger()->info("------Audio watcher start-----");
  start_run_locked(audio_, entries_.audio);
}

void WatcherRuns::start_window_locked() {
  log::get_logger()->info("------Active window watcher start-----");
  start_run_locked(window_, entries_.window);
}

void WatcherRuns::start_initial() {
  std::lock_guard lock(mu_);
  start_audio_locked();
  start_window_locked();
  tell_locked(is_running_);
}

void WatcherRuns::start_running() {
  std::lock_guard lock(mu_);
  std::cout << "start runnning" << std::endl;
  start_audio_locked();
  start_window_locked();
  tell_locked(is_running_);
}

void WatcherRuns::stop_running_locked() {
  std::cout << "stop runnning" << std::endl;
  if (stop_run_locked(audio_)) std::cout << "-> audio daemon stopped" << std::endl;
  if (stop_run_locked(window_)) std::cout << "-> window daemon stopped" << std::endl;
}

void WatcherRuns::stop_running() {
  std::lock_guard lock(mu_);
  stop_running_locked();
  tell_locked(false);
}

void WatcherRuns::toggle_action() {
  std::lock_guard lock(mu_);
  std::cout << "toggle_action" << std::endl;
  std::cout << "state : " << (is_running_ ? "True" : "False") << std::endl;
  is_running_ = !is_running_;
  if (is_running_) {
    std::cout << "start runnning" << std::endl;
    start_audio_locked();
    start_window_locked();
  } else {
    stop_running_locked();
  }
  tell_locked(is_running_);
}

void WatcherRuns::term_handler() {
  std::lock_guard lock(mu_);
  if (!is_running_) return;
  std::cout << "restart audio_watcher." << std::endl;
  stop_run_locked(audio_);
  start_audio_locked();
}

bool WatcherRuns::is_running() const {
  std::lock_guard lock(mu_);
  return is_running_;
}

}  // namespace vk::shell

#include "shell/startup.h"

#include <iostream>
#include <thread>

#include "backend/server.h"
#include "bootstrap/db_installer.h"
#include "bootstrap/port.h"
#include "common/logging.h"
#include "common/recording_pause.h"
#include "shell/file_change_watcher.h"
#include "shell/producer_config.h"
#include "shell/signals.h"

namespace vk::shell {

namespace {

class HeadlessFrontEnd final : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(const AppPaths& paths) : prompt_(paths.port_file()) {}
  bootstrap::PortPrompt& port_prompt() override { return prompt_; }
  void run(WatcherRuns&, SignalWaiter& signals) override {
    signals.wait();
    std::cout << "Quit programs." << std::endl;
  }

 private:
  bootstrap::HeadlessPortPrompt prompt_;
};

}  // namespace

int run_headless(const Options& options, const AppPaths& paths, WatcherEntries watchers) {
  SignalWaiter signals;  // before any thread starts
  HeadlessFrontEnd front_end(paths);
  return run_shell(options, paths, std::move(watchers), signals, front_end);
}

int run_shell(const Options& options, const AppPaths& paths, WatcherEntries watchers,
              SignalWaiter& signals, FrontEnd& front_end) {
  auto log = log::setup_logger(paths.logs_dir());
  log->info("------Ve-Karo start-----");

  const std::string producer_class = read_producer_class(CONFIG_FILE);

  bootstrap::bootstart(paths, bootstrap::CURRENT_SCHEMA_VERSION);

  auto port = bootstrap::get_server_port(paths.port_file(), front_end.port_prompt());
  if (!port) return 0;

  backend::Server server(paths);
  std::thread server_thread;
  if (producer_class == kDefaultProducerClass) {
    server_thread = std::thread([&server, p = *port] { backend::server_start(server, p); });
  }

  // The dashboard's server shows whether recording is on from this file.
  WatcherRuns runs(*port, std::move(watchers), [&paths](bool recording) {
    write_recording_state(recording_state_file(paths.data_dir), recording);
  });
  StopFlag stop_file_watch;
  FileChangeWatcher file_watcher(paths.audio_settings(), [&runs] { runs.term_handler(); });
  std::thread file_thread([&] { file_watcher.run(stop_file_watch); });

  bool quit = false;
  if (!options.no_watchers) {
    quit = signals.wait_for(std::chrono::seconds(5)).has_value();
    if (!quit) runs.start_initial();
  }
  if (quit) {
    std::cout << "Quit programs." << std::endl;
  } else {
    front_end.run(runs, signals);
  }

  stop_file_watch.set();
  file_thread.join();
  // Runs still alive (a quit signal does not stop them first) end with `runs`,
  // without the menu's messages.
  server.stop();
  if (server_thread.joinable()) server_thread.join();
  log->info("------Ve-Karo stop-----");
  return 0;
}

}  // namespace vk::shell

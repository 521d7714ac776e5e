#include "shell/startup.h"

#include <iostream>
#include <thread>

#include "backend/server.h"
#include "bootstrap/db_installer.h"
#include "bootstrap/port.h"
#include "common/logging.h"
#include "shell/file_change_watcher.h"
#include "shell/producer_config.h"
#include "shell/signals.h"

namespace vk::shell {

int run_headless(const Options& options, const AppPaths& paths, WatcherEntries watchers) {
  auto log = log::setup_logger(paths.logs_dir());
  log->info("------Ve-Karo start-----");

  const std::string producer_class = read_producer_class(CONFIG_FILE);

  SignalWaiter signals;  // before any thread starts

  bootstrap::bootstart(paths, bootstrap::CURRENT_SCHEMA_VERSION);

  bootstrap::HeadlessPortPrompt prompt(paths.port_file());
  auto port = bootstrap::get_server_port(paths.port_file(), prompt);
  if (!port) return 0;

  backend::Server server(paths);
  std::thread server_thread;
  if (producer_class == kDefaultProducerClass) {
    server_thread = std::thread([&server, p = *port] { backend::server_start(server, p); });
  }

  WatcherRuns runs(*port, std::move(watchers));
  StopFlag stop_file_watch;
  FileChangeWatcher file_watcher(paths.audio_settings(), [&runs] { runs.term_handler(); });
  std::thread file_thread([&] { file_watcher.run(stop_file_watch); });

  bool quit = false;
  if (!options.no_watchers) {
    quit = signals.wait_for(std::chrono::seconds(5)).has_value();
    if (!quit) runs.start_initial();
  }
  if (!quit) signals.wait();

  std::cout << "Quit programs." << std::endl;
  stop_file_watch.set();
  file_thread.join();
  runs.stop_running();
  server.stop();
  if (server_thread.joinable()) server_thread.join();
  log->info("------Ve-Karo stop-----");
  return 0;
}

}  // namespace vk::shell

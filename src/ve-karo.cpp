// The program entry: parses the command line, finds its folders and runs the
// start-up sequence. Errors of the start-up end the program with a message.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bootstrap/port.h"
#include "common/app_dir.h"
#include "common/heap.h"
#include "common/logging.h"
#include "common/paths.h"
#include "delivery/stand_alone.h"
#include "probes/gnome_extension.h"
#include "shell/options.h"
#include "shell/port_input.h"
#include "shell/qt/desktop.h"
#include "shell/qt/port_dialog.h"
#include "shell/qt/qt_app.h"
#include "shell/signals.h"
#include "shell/startup.h"
#include "shell/watcher_entries.h"
#include "shell/watcher_runs.h"

namespace {

// The port a stand-alone run is given; its settings come from the watcher
// configuration, so nothing listens there.
constexpr int kStandAlonePort = 8000;

// The watchers alone, with stand_alone true, delivering as config/config.ini
// says, until SIGINT or SIGTERM. No database, server or tray.
int run_stand_alone(const vk::shell::Options& options, const vk::AppPaths& paths,
                    vk::shell::WatcherEntries watchers) {
  using namespace vk;
  auto log = log::setup_logger(paths.logs_dir());
  log->info("------Ve-Karo stand-alone start-----");
  shell::SignalWaiter signals;  // before any thread starts
  delivery::StandAloneDelivery delivery(paths.config_dir());
  std::cout << "stand-alone: settings from " << delivery.config().config_file().string()
            << "; stop with Ctrl+C" << std::endl;

  auto stand_alone = [](shell::WatcherEntry entry) -> shell::WatcherEntry {
    if (!entry) return {};
    return [entry](StopFlag& stop, bool, int port) { entry(stop, true, port); };
  };
  shell::WatcherRuns runs(kStandAlonePort, {stand_alone(std::move(watchers.audio)),
                                            stand_alone(std::move(watchers.window))});
  if (!options.no_watchers) runs.start_initial();
  signals.wait();
  std::cout << "Quit programs." << std::endl;
  runs.stop_running();
  log->info("------Ve-Karo stand-alone stop-----");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vk;
  // Before any thread starts: a thread takes its arena at its first allocation.
  heap::configure();
  // The port dialog's child process, started by the program itself.
  if (argc == 3 && std::string(argv[1]) == shell::kPortDialogFlag) {
    return shell::qt::port_dialog_main(argc, argv, std::atoi(argv[2]));
  }
  shell::Options options;
  try {
    options = shell::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "ve-karo: " << e.what() << "\n" << shell::usage();
    return 2;
  }
  if (options.help) {
    std::cout << shell::usage();
    return 0;
  }
  try {
    const AppPaths paths = with_upload_dir({get_app_dir(), shell::resource_dir(options, argv[0])});
    // The GNOME probe installs the extension of the running shell from here.
    probes::set_gnome_extension_forms_dir(paths.resource_dir / "gnome-shell");
    if (options.stand_alone) return run_stand_alone(options, paths, shell::system_watchers());
    if (!options.headless) {
      if (shell::qt::can_show_windows()) {
        return shell::qt::run_desktop(options, paths, shell::system_watchers(), argc, argv);
      }
      std::cerr << "ve-karo: no display; running headless" << std::endl;
    }
    return shell::run_headless(options, paths, shell::system_watchers());
  } catch (const bootstrap::PortUnavailableError& e) {
    std::cerr << "ve-karo: " << e.what() << std::endl;
    log::get_logger()->error("{}", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "ve-karo: start-up failed: " << e.what() << std::endl;
    log::get_logger()->error("start-up failed: {}", e.what());
    return 1;
  }
}

// The program entry: parses the command line, finds its folders and runs the
// start-up sequence. Errors of the start-up end the program with a message.
#include <iostream>
#include <string>
#include <vector>

#include "bootstrap/port.h"
#include "common/app_dir.h"
#include "common/logging.h"
#include "shell/options.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  using namespace vk;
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
    AppPaths paths{get_app_dir(), shell::resource_dir(options, argv[0])};
    if (!options.headless) {
      std::cerr << "ve-karo: this build has no tray; running headless" << std::endl;
    }
    return shell::run_headless(options, paths, {});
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

#include "shell/options.h"

#include <stdexcept>
#include <system_error>

namespace vk::shell {

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--no-watchers") {
      o.no_watchers = true;
    } else if (a == "--stand-alone") {
      o.stand_alone = true;
    } else if (a == "--resources") {
      if (i + 1 >= args.size()) throw std::invalid_argument("--resources needs a directory");
      o.resources = args[++i];
    } else if (a.rfind("--resources=", 0) == 0) {
      o.resources = a.substr(12);
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      throw std::invalid_argument("unknown argument: " + a);
    }
  }
  return o;
}

std::string usage() {
  return "usage: ve-karo [--headless] [--no-watchers] [--stand-alone] [--resources DIR]\n"
         "  --headless       run without splash, tray or dialogs until SIGINT or SIGTERM\n"
         "  --no-watchers    start no window or audio watcher\n"
         "  --stand-alone    run only the watchers, as config/config.ini in the data\n"
         "                   directory says, until SIGINT or SIGTERM (no server, no tray)\n"
         "  --resources DIR  the resource directory (default: resources beside the program)\n";
}

std::filesystem::path resource_dir(const Options& options, const std::filesystem::path& argv0) {
  if (options.resources) return std::filesystem::absolute(*options.resources);
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0);
  return exe.parent_path() / "resources";
}

}  // namespace vk::shell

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
         "  --resources DIR  the resource directory (default: resources beside the program,\n"
         "                   else ../share/ve-karo from the program's folder)\n";
}

std::filesystem::path resource_dir(const Options& options, const std::filesystem::path& argv0) {
  if (options.resources) return std::filesystem::absolute(*options.resources);
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0);
  return resource_dir_near(exe.parent_path(), installed_resources_from_bin());
}

std::filesystem::path resource_dir_near(const std::filesystem::path& program_dir,
                                        const std::filesystem::path& installed) {
  std::error_code ec;
  const auto beside = (program_dir / "resources").lexically_normal();
  if (std::filesystem::is_directory(beside, ec)) return beside;
  const auto shared = (program_dir / installed).lexically_normal();
  if (std::filesystem::is_directory(shared, ec)) return shared;
  return beside;
}

std::filesystem::path installed_resources_from_bin() { return VK_RESOURCES_FROM_BIN; }

}  // namespace vk::shell

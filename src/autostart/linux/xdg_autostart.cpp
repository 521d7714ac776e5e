#include "autostart/linux/xdg_autostart.h"

#include <cstdlib>
#include <system_error>

#include "common/files.h"

namespace vk::autostart {
namespace fs = std::filesystem;

namespace {

// One argument of an Exec value: inside double quotes, '"', '`', '$' and '\'
// take a backslash; '%' is doubled for field codes. The string value of the
// key then escapes each backslash once more.
std::string exec_argument(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

}  // namespace

std::string desktop_entry(const fs::path& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Ve-Karo\n"
         "Comment=作業の記録を始めます\n"
         "Exec=" +
         exec_argument(executable.string()) +
         "\n"
         "Icon=ve-karo\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

fs::path xdg_config_home() {
  if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && fs::path(v).is_absolute()) {
    return fs::path(v);
  }
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".config";
}

XdgAutostart::XdgAutostart(fs::path config_home, fs::path executable)
    : file_(std::move(config_home) / "autostart" / kDesktopFileName),
      executable_(std::move(executable)) {}

bool XdgAutostart::enabled() const {
  std::error_code ec;
  return fs::is_regular_file(file_, ec);
}

void XdgAutostart::set_enabled(bool on) {
  std::error_code ec;
  if (!on) {
    fs::remove(file_, ec);
    if (ec) throw AutostartError("cannot remove " + file_.string() + ": " + ec.message());
    return;
  }
  if (executable_.empty()) throw AutostartError("the program's own path is unknown");
  fs::create_directories(file_.parent_path(), ec);
  if (ec) {
    throw AutostartError("cannot create " + file_.parent_path().string() + ": " + ec.message());
  }
  try {
    write_file_atomic(file_, desktop_entry(executable_));
  } catch (const FileError& e) {
    throw AutostartError(e.what());
  }
}

std::unique_ptr<Autostart> system_autostart(const fs::path& executable) {
  return std::make_unique<XdgAutostart>(xdg_config_home(), executable);
}

fs::path current_executable() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

}  // namespace vk::autostart

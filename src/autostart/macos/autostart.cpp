#include <cstdlib>
#include <system_error>

#include "autostart/autostart.h"
#include "common/files.h"

#include <mach-o/dyld.h>

namespace vk::autostart {
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "jp.ve-karo.autostart";

std::string xml_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A per-user launch agent that runs the program once at log-in.
class LaunchAgentAutostart : public Autostart {
 public:
  explicit LaunchAgentAutostart(fs::path executable) : executable_(std::move(executable)) {
    const char* home = std::getenv("HOME");
    file_ =
        fs::path(home ? home : "") / "Library" / "LaunchAgents" / (std::string(kLabel) + ".plist");
  }
  bool enabled() const override {
    std::error_code ec;
    return fs::is_regular_file(file_, ec);
  }
  void set_enabled(bool on) override {
    std::error_code ec;
    if (!on) {
      fs::remove(file_, ec);
      if (ec) throw AutostartError("cannot remove " + file_.string() + ": " + ec.message());
      return;
    }
    if (executable_.empty()) throw AutostartError("the program's own path is unknown");
    fs::create_directories(file_.parent_path(), ec);
    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "  <key>Label</key><string>" +
        std::string(kLabel) +
        "</string>\n"
        "  <key>ProgramArguments</key><array><string>" +
        xml_escaped(executable_.string()) +
        "</string></array>\n"
        "  <key>RunAtLoad</key><true/>\n"
        "</dict>\n</plist>\n";
    try {
      write_file_atomic(file_, plist);
    } catch (const FileError& e) {
      throw AutostartError(e.what());
    }
  }
  std::string location() const override { return file_.string(); }

 private:
  fs::path executable_;
  fs::path file_;
};

}  // namespace

std::unique_ptr<Autostart> system_autostart(const fs::path& executable) {
  return std::make_unique<LaunchAgentAutostart>(executable);
}

fs::path current_executable() {
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string buf(size, '\0');
  if (_NSGetExecutablePath(buf.data(), &size) != 0) return {};
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  std::error_code ec;
  auto real = fs::canonical(buf, ec);
  return ec ? fs::path(buf) : real;
}

}  // namespace vk::autostart

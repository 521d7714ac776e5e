#include "shell/qt/qt_app.h"

#include <QApplication>
#include <cstdlib>

#include "common/app_dir.h"

namespace vk::shell::qt {
namespace {

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

}  // namespace

bool can_show_windows() {
  if (current_platform() != Platform::kLinux) return true;
  return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("QT_QPA_PLATFORM");
}

std::unique_ptr<QApplication> make_application(int& argc, char** argv) {
  auto app = std::make_unique<QApplication>(argc, argv);
  QCoreApplication::setApplicationName("VeKaro");
  QGuiApplication::setQuitOnLastWindowClosed(false);
  return app;
}

}  // namespace vk::shell::qt

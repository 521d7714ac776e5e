// The Qt application object of the desktop shell.
#pragma once

#include <memory>

class QApplication;

namespace vk::shell::qt {

// Whether windows can be shown at all. On Linux a Widgets application without
// a display aborts, so this is decided before any QApplication exists: a
// DISPLAY, a WAYLAND_DISPLAY or an explicit QT_QPA_PLATFORM is needed.
bool can_show_windows();

// Creates the application on the calling (main) thread. Closing the last
// window does not end it: the tray loop ends only through its quit item or a
// quit signal. `argc` and `argv` must outlive the application.
std::unique_ptr<QApplication> make_application(int& argc, char** argv);

}  // namespace vk::shell::qt

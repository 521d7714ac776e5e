#include "probes/linux/x11_display.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace vk::probes::x11 {
namespace {

thread_local int t_last_error = 0;

int record_error(::Display*, XErrorEvent* event) {
  t_last_error = event->error_code;
  return 0;
}

int ignore_io_error(::Display*) { return 0; }

void mark_lost(::Display*, void* user_data) {
  static_cast<std::atomic<bool>*>(user_data)->store(true);
}

// Must run before any other Xlib call of the process.
void init_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    XSetErrorHandler(record_error);
    XSetIOErrorHandler(ignore_io_error);
  });
}

}  // namespace

Display::Display() : lost_(std::make_shared<std::atomic<bool>>(false)) {
  init_once();
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    throw std::runtime_error("no X display: DISPLAY is not set");
  }
  dpy_ = XOpenDisplay(name);
  if (dpy_ == nullptr)
    throw std::runtime_error(std::string("cannot open the X display '") + name + "'");
  // Without this, a lost connection ends the process.
  XSetIOErrorExitHandler(dpy_, mark_lost, lost_.get());
}

Display::~Display() {
  // Xlib can block for good closing a connection it has lost; its memory is
  // left behind instead (once per lost connection).
  if (dpy_ != nullptr && !lost()) XCloseDisplay(dpy_);
}

void clear_error() { t_last_error = 0; }

int last_error() { return t_last_error; }

std::string error_text(int code) {
  switch (code) {
    case BadWindow:
      return "BadWindow";
    case BadAtom:
      return "BadAtom";
    case BadValue:
      return "BadValue";
    case BadAlloc:
      return "BadAlloc";
    case BadMatch:
      return "BadMatch";
    case BadAccess:
      return "BadAccess";
    default:
      return "X error " + std::to_string(code);
  }
}

}  // namespace vk::probes::x11

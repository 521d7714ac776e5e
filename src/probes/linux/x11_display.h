// An Xlib display connection shared by the X11 probe and the input listeners:
// Xlib set up for threads, and errors that never end the process.
//
// Xlib's own handlers end the process on a protocol error (a window that has
// gone away) and on a lost connection; the handlers installed here record the
// error instead, for the thread that made the request, and mark the connection
// lost.
#pragma once

#include <atomic>
#include <memory>
#include <string>

struct _XDisplay;

namespace vk::probes::x11 {

class Display {
 public:
  // Opens the display named by DISPLAY. Throws std::runtime_error with a clear
  // text when there is none ("no X display: DISPLAY is not set", "cannot open
  // the X display ':99'").
  Display();
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  _XDisplay* get() const { return dpy_; }
  // Whether the connection to the server was lost; every request then fails.
  bool lost() const { return lost_->load(); }

 private:
  _XDisplay* dpy_ = nullptr;
  std::shared_ptr<std::atomic<bool>> lost_;
};

// Clears the calling thread's recorded protocol error.
void clear_error();
// The calling thread's protocol error since the last clear_error (0 for
// none), as its code; error_text() describes it.
int last_error();
std::string error_text(int code);

}  // namespace vk::probes::x11

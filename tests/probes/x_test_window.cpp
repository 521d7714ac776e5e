// A test window for the X11 probe and watcher tests: maps one top-level
// window with the given names and waits until it is killed.
//
//   x_test_window [--title TEXT] [--compound-title] [--class CLASS] [--no-pid]
//                 [--size WxH]
//
// --title sets _NET_WM_NAME (UTF-8) and WM_NAME; --compound-title sets only
// WM_NAME, as COMPOUND_TEXT holding the Japanese text 日本語 (first line)
// followed by a second line; --no-pid leaves out _NET_WM_PID.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string title = "test window", wm_class = "XTestWindow";
  bool compound = false, pid = true;
  unsigned width = 400, height = 300;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--title" && i + 1 < argc) {
      title = argv[++i];
    } else if (a == "--class" && i + 1 < argc) {
      wm_class = argv[++i];
    } else if (a == "--compound-title") {
      compound = true;
    } else if (a == "--no-pid") {
      pid = false;
    } else if (a == "--size" && i + 1 < argc) {
      std::sscanf(argv[++i], "%ux%u", &width, &height);
    } else {
      std::fprintf(stderr, "x_test_window: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "x_test_window: no display\n");
    return 1;
  }
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, height, 0, 0,
                                 WhitePixel(d, DefaultScreen(d)));
  XSelectInput(d, w, ExposureMask | KeyPressMask | ButtonPressMask);
  if (compound) {
    // ESC $ ) B designates JIS X 0208 to GR; the EUC-JP bytes of 日本語 are its
    // GR form.
    const char text[] = "\x1b$)B\xc6\xfc\xcb\xdc\xb8\xec\nsecond line";
    XChangeProperty(d, w, XA_WM_NAME, XInternAtom(d, "COMPOUND_TEXT", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), sizeof text - 1);
  } else {
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False),
                    XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XStoreName(d, w, title.c_str());
  }
  std::string class_hint = "x_test_window";
  class_hint.push_back('\0');
  class_hint += wm_class;
  XChangeProperty(d, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(class_hint.data()),
                  static_cast<int>(class_hint.size() + 1));
  if (pid) {
    long value = getpid();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
  }
  XMapWindow(d, w);
  XFlush(d);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

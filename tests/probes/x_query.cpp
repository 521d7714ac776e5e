// Questions to the X server that the command-line tools do not answer, for
// the desktop scripts:
//
//   x_query tray-owned     exit code 0 when a system tray manager owns the
//                          tray selection of the default screen, 1 if none
//   x_query window-at X Y  prints the id of the deepest viewable window at
//                          root position X, Y
//
// Exit code 2 without a display or with other arguments.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  const std::string what = argc > 1 ? argv[1] : "";
  int rc = 2;
  if (what == "tray-owned" && argc == 2) {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    rc = XGetSelectionOwner(display, selection) != None ? 0 : 1;
  } else if (what == "window-at" && argc == 4) {
    const Window root = DefaultRootWindow(display);
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    Window window = root;
    Window child = None;
    int child_x = 0, child_y = 0;
    // Each step names the viewable child of `window` that holds the point.
    while (XTranslateCoordinates(display, root, window, x, y, &child_x, &child_y, &child) &&
           child != None) {
      window = child;
    }
    std::printf("0x%lx\n", window);
    rc = 0;
  } else {
    std::fprintf(stderr, "usage: x_query tray-owned | window-at X Y\n");
  }
  XCloseDisplay(display);
  return rc;
}

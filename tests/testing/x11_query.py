"""Questions to the X server that the command-line tools do not answer.

  x11_query.py tray-owned      exit 0 when a system tray manager owns the
                               tray selection of screen 0
  x11_query.py window-at X Y   prints the id of the deepest viewable window
                               at root position X, Y

Talks to $DISPLAY through libX11 itself, so it needs nothing beyond Python.
"""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]


def main(argv):
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display", file=sys.stderr)
        return 2
    if argv[1:] == ["tray-owned"]:
        owner = x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0))
        return 0 if owner else 1
    if len(argv) == 4 and argv[1] == "window-at":
        root = x11.XDefaultRootWindow(display)
        window, x, y = root, int(argv[2]), int(argv[3])
        child = ctypes.c_ulong(0)
        tx, ty = ctypes.c_int(0), ctypes.c_int(0)
        # XTranslateCoordinates names the viewable child that holds the point.
        while x11.XTranslateCoordinates(display, root, window, x, y, ctypes.byref(tx),
                                        ctypes.byref(ty), ctypes.byref(child)) and child.value:
            window = child.value
        print(hex(window))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main(sys.argv))

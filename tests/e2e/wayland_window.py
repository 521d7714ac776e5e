'''A Wayland window for the desktop tests: a GTK 3 window with the app id
and title given, whose title becomes the third argument on SIGUSR1; it runs
until it is closed or killed.
  wayland_window.py APP_ID TITLE [NEXT_TITLE]'''
import signal
import sys

import gi

gi.require_version('Gtk', '3.0')
from gi.repository import GLib, Gtk  # noqa: E402

GLib.set_prgname(sys.argv[1])  # GTK's app id on Wayland
window = Gtk.Window(title=sys.argv[2])
window.set_default_size(400, 300)
window.connect('destroy', Gtk.main_quit)
if len(sys.argv) > 3:
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1,
                         lambda: window.set_title(sys.argv[3]) or True)
window.show_all()
Gtk.main()

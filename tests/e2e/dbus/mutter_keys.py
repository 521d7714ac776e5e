'''Presses keys on GNOME's Wayland desktop as a user would, through Mutter's
remote-desktop interface on the session bus (the way screen-sharing tools send
input). Each argument is one chord of X keysyms in hex, pressed in order and
released in reverse: "ffe9+ff09" is Alt+Tab.
  mutter_keys.py CHORD...'''
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(path, interface, method, args=None, reply=None):
    return bus.call_sync('org.gnome.Mutter.RemoteDesktop', path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 20000, None)


session = call('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop',
               'CreateSession', reply='(o)')[0]
SESSION = 'org.gnome.Mutter.RemoteDesktop.Session'
call(session, SESSION, 'Start')
for chord in sys.argv[1:]:
    keys = [int(k, 16) for k in chord.split('+')]
    for k in keys:
        call(session, SESSION, 'NotifyKeyboardKeysym', GLib.Variant('(ub)', (k, True)))
    for k in reversed(keys):
        call(session, SESSION, 'NotifyKeyboardKeysym', GLib.Variant('(ub)', (k, False)))
call(session, SESSION, 'Stop')

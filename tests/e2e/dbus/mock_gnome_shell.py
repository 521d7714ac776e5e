'''GNOME Shell as Ve-Karo's window probe sees it on the session bus: the
shell's name, the window-probe extension's name and object, and Mutter's idle
monitor, all owned by one connection as in the real shell. Parameters:
extension (default true): whether the extension's name is owned.
Test controls on org.vekaro.Test: SetWindow(title, wm_class, app_id, pid) and
SetIdle(ms).'''
import dbus
import dbus.service

BUS_NAME = 'org.gnome.Shell'
MAIN_OBJ = '/org/gnome/Shell'
MAIN_IFACE = 'org.gnome.Shell'
SYSTEM_BUS = False

state = {'window': ('', '', '', dbus.UInt32(0)), 'idle': dbus.UInt64(0)}
names = []


def load(mock, parameters):
    bus = mock.bus_name.get_bus()
    if parameters.get('extension', True):
        names.append(dbus.service.BusName('org.vekaro.WindowProbe', bus))
    names.append(dbus.service.BusName('org.gnome.Mutter.IdleMonitor', bus))
    mock.AddObject('/org/vekaro/WindowProbe', 'org.vekaro.WindowProbe1', {},
                   [('GetActiveWindow', '', 'sssu', lambda self: state['window'])])
    mock.AddObject('/org/gnome/Mutter/IdleMonitor/Core', 'org.gnome.Mutter.IdleMonitor', {},
                   [('GetIdletime', '', 't', lambda self: state['idle'])])

    def set_window(self, title, wm_class, app_id, pid):
        state['window'] = (title, wm_class, app_id, dbus.UInt32(pid))

    def set_idle(self, ms):
        state['idle'] = dbus.UInt64(ms)

    mock.AddMethod('org.vekaro.Test', 'SetWindow', 'sssu', '', set_window)
    mock.AddMethod('org.vekaro.Test', 'SetIdle', 't', '', set_idle)

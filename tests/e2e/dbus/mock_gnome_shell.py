'''GNOME Shell as Ve-Karo's window probe sees it on the session bus: the
shell's name, the window-probe extension's name and object, and Mutter's idle
monitor, all owned by one connection as in the real shell. Parameters:
extension (default true): whether the extension's name is owned.
shell_version (default none): the ShellVersion the shell answers; without it
the shell has no org.gnome.Shell.Extensions interface (as the probe's
older tests assume).
ext_state (default none): the extension's state in GetExtensionInfo (1
enabled, 2 disabled, 3 error, 4 out of date, 6 initialized); none: the shell
does not know it. EnableExtension enables a disabled or initialized one:
its state becomes 1 and the extension's name is owned.
user_extensions (default true): UserExtensionsEnabled.
Test controls on org.vekaro.Test: SetWindow(title, wm_class, app_id, pid) and
SetIdle(ms).'''
import dbus
import dbus.service

BUS_NAME = 'org.gnome.Shell'
MAIN_OBJ = '/org/gnome/Shell'
MAIN_IFACE = 'org.gnome.Shell'
SYSTEM_BUS = False

state = {'window': ('', '', '', dbus.UInt32(0)), 'idle': dbus.UInt64(0), 'ext': None}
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

    version = parameters.get('shell_version')
    if version is not None:
        state['ext'] = parameters.get('ext_state')
        ext_iface = 'org.gnome.Shell.Extensions'
        mock.AddProperties(ext_iface, {
            'ShellVersion': dbus.String(version),
            'UserExtensionsEnabled': dbus.Boolean(parameters.get('user_extensions', True)),
        })

        def info(self, uuid):
            if uuid != 'window-probe@ve-karo' or state['ext'] is None:
                return dbus.Dictionary({}, signature='sv')
            return dbus.Dictionary({'uuid': dbus.String(uuid), 'state': dbus.Double(state['ext']),
                                    'error': dbus.String('')}, signature='sv')

        def enable(self, uuid):
            if uuid != 'window-probe@ve-karo' or state['ext'] not in (2, 6):
                return False
            state['ext'] = 1
            names.append(dbus.service.BusName('org.vekaro.WindowProbe', bus))
            return True

        mock.AddMethod(ext_iface, 'GetExtensionInfo', 's', 'a{sv}', info)
        mock.AddMethod(ext_iface, 'EnableExtension', 's', 'b', enable)

    mock.AddMethod('org.vekaro.Test', 'SetWindow', 'sssu', '', set_window)
    mock.AddMethod('org.vekaro.Test', 'SetIdle', 't', '', set_idle)

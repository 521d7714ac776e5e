'''KWin as Ve-Karo's window probe sees it on the session bus: its scripting
interface, which "runs" a loaded script by reporting the active window to the
probe as the script does, and the session's idle time
(org.freedesktop.ScreenSaver), owned by the same connection.
Parameters: run_path_taken (default false): the loaded script's object
belongs to another script, as in Plasma 5 once a script loaded later outlives
an unloaded one, so only Scripting.start() runs ours.
Test controls on org.vekaro.Test: Activate(caption, resource_class,
desktop_file, pid) makes a window active and reports it; SetIdle(ms);
LoadedScript() gives the path of the last loaded script.'''
import dbus
import dbus.service

BUS_NAME = 'org.kde.KWin'
MAIN_OBJ = '/KWin'
MAIN_IFACE = 'org.kde.KWin'
SYSTEM_BUS = False

state = {'window': ('', '', '', '0'), 'idle': dbus.UInt32(0), 'script': '', 'running': False}
names = []


def load(mock, parameters):
    bus = mock.bus_name.get_bus()
    names.append(dbus.service.BusName('org.freedesktop.ScreenSaver', bus))

    def report():
        if not state['running']:
            return
        probe = bus.get_object('org.vekaro.WindowProbe.KWin', '/org/vekaro/KWinWindowProbe',
                               introspect=False)
        probe.ActiveWindow(*state['window'], dbus_interface='org.vekaro.KWinWindowProbe1',
                           reply_handler=lambda *a: None, error_handler=lambda e: None)

    def load_script(self, path, plugin):
        state['script'] = path
        return dbus.Int32(0)

    def unload_script(self, plugin):
        state['running'] = False
        return False

    def run(self):
        if not parameters.get('run_path_taken', False):
            start(self)

    def start(self):
        state['running'] = True
        report()

    def activate(self, caption, resource_class, desktop_file, pid):
        state['window'] = (caption, resource_class, desktop_file, pid)
        report()

    def set_idle(self, ms):
        state['idle'] = dbus.UInt32(ms)

    mock.AddObject('/Scripting', 'org.kde.kwin.Scripting', {},
                   [('loadScript', 'ss', 'i', load_script),
                    ('unloadScript', 's', 'b', unload_script),
                    ('start', '', '', start)])
    mock.AddObject('/Scripting/Script0', 'org.kde.kwin.Script', {}, [('run', '', '', run)])
    mock.AddObject('/ScreenSaver', 'org.freedesktop.ScreenSaver', {},
                   [('GetSessionIdleTime', '', 'u', lambda self: state['idle'])])
    mock.AddMethod('org.vekaro.Test', 'Activate', 'ssss', '', activate)
    mock.AddMethod('org.vekaro.Test', 'SetIdle', 'u', '', set_idle)
    mock.AddMethod('org.vekaro.Test', 'LoadedScript', '', 's', lambda self: state['script'])

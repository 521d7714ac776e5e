// Ve-Karo's window probe for GNOME Shell 43 and 44 (legacy extension form).
// Owns org.vekaro.WindowProbe on the session bus and answers
// GetActiveWindow() with the focused window's title, WM class, app id and pid.
/* exported init */
const {Gio, Shell} = imports.gi;

const IFACE = `<node>
  <interface name="org.vekaro.WindowProbe1">
    <method name="GetActiveWindow">
      <arg type="s" direction="out" name="title"/>
      <arg type="s" direction="out" name="wm_class"/>
      <arg type="s" direction="out" name="app_id"/>
      <arg type="u" direction="out" name="pid"/>
    </method>
  </interface>
</node>`;

class WindowProbe {
  enable() {
    this._object = Gio.DBusExportedObject.wrapJSObject(IFACE, this);
    this._object.export(Gio.DBus.session, '/org/vekaro/WindowProbe');
    this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.vekaro.WindowProbe',
      Gio.BusNameOwnerFlags.NONE, null, null);
  }

  disable() {
    Gio.bus_unown_name(this._name);
    this._object.unexport();
    this._object = null;
  }

  GetActiveWindow() {
    const w = global.display.focus_window;
    if (!w) return ['', '', '', 0];
    const app = Shell.WindowTracker.get_default().get_window_app(w);
    const id = app && app.get_id() ? app.get_id().replace(/\.desktop$/, '') : '';
    const pid = w.get_pid();
    return [w.get_title() || '', w.get_wm_class() || '', id, pid > 0 ? pid : 0];
  }
}

function init() {
  return new WindowProbe();
}

// The part of Ve-Karo's window probe shared by every form of the extension:
// the D-Bus interface and the object that owns org.vekaro.WindowProbe on the
// session bus. GetActiveWindow() answers with the focused window's title, WM
// class (a Wayland window's app id), app id and pid. The app id is the one of
// the window's desktop entry; a window with none gets the shell's stand-in
// ("window:N"), which names nothing and is left out.
// The form files (forms/extension-<api>.js.in) add the imports of Gio and
// Shell before it and the shell's entry point after it.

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
    const named = app && !app.is_window_backed() && app.get_id();
    const id = named ? app.get_id().replace(/\.desktop$/, '') : '';
    const pid = w.get_pid();
    return [w.get_title() || '', w.get_wm_class() || '', id, pid > 0 ? pid : 0];
  }
}

#!/usr/bin/env bash
# The GNOME Shell and KWin window probes and their idle sources against a
# scripted session bus: a private dbus-daemon with python3-dbusmock playing
# GNOME Shell (its Ve-Karo extension and Mutter's idle monitor) and KWin (its
# scripting interface and org.freedesktop.ScreenSaver). Titles in Japanese.
# The GNOME probe also keeps the extension in the running shell's form in the
# user's folder and enables it where the shell allows.
#   session_bus_probes.sh PROBE_TOOL GNOME_EXTENSION_FORMS
set -euo pipefail
PROBE=$(readlink -f "$1")
export VK_GNOME_EXTENSION_FORMS=$(readlink -f "$2")
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/x11_rig.sh"
need_tools dbus-daemon busctl
# dbusmock runs under Debian's own interpreter (another python3 on PATH may lack it).
PY=/usr/bin/python3
"$PY" -c 'import dbusmock' 2>/dev/null \
  || { echo "SKIP: python3-dbusmock is not installed (scripts/install-deps.sh --test)"; exit 77; }
unset DISPLAY WAYLAND_DISPLAY

export XDG_RUNTIME_DIR="$WORK/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
bg dbus-daemon --session --nofork --address="unix:path=$WORK/bus" >"$WORK/dbus.log" 2>&1
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/bus"
bus_up() { busctl --user list >/dev/null 2>&1; }
wait_until 30 bus_up || fail "the session bus did not start: $(cat "$WORK/dbus.log")"
on_bus() { busctl --user list --no-legend | awk '{print $1}' | grep -qx "$1"; }
bus_gone() { ! on_bus "$1"; }
call() { busctl --user call "$@" >/dev/null; }
# A mock desktop from a template; waits for its name on the bus.
mock() {
  local name=$1 template=$2 params=${3:-}
  bg "$PY" -m dbusmock --session --template "$HERE/dbus/$template" ${params:+-p "$params"} \
    >"$WORK/$template.log" 2>&1
  wait_until 30 on_bus "$name" || fail "the $template mock did not start: $(cat "$WORK/$template.log")"
}
stop_mock() { kill "${RIG_PIDS[-1]}"; wait_until 10 bus_gone "$1" || fail "$1 stayed"; unset 'RIG_PIDS[-1]'; }

# A process whose executable the probes name.
bg sleep 600
SLEEP_PID=${RIG_PIDS[-1]}
# A desktop entry naming the program of an app id without a process.
mkdir -p "$WORK/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Files\nExec=/usr/bin/nautilus --new-window %%U\n' \
  >"$WORK/share/applications/org.gnome.Nautilus.desktop"
export XDG_DATA_HOME="$WORK/share" XDG_DATA_DIRS="$WORK/share"

# ---- GNOME Shell --------------------------------------------------------------
mock org.gnome.Shell mock_gnome_shell.py
G=(org.gnome.Shell /org/gnome/Shell org.vekaro.Test)
gnome() { "$PROBE" gnome-window 2>&1; }

out=$(gnome) && fail "no focused window answered: $out"
[[ $out == "no window is active" ]] || fail "no focus: $out"

call "${G[@]}" SetWindow sssu $'週報 — 第3四半期\n二行目' org.gnome.TextEditor org.gnome.TextEditor "$SLEEP_PID"
[[ $(gnome) == $'sleep\t週報 — 第3四半期' ]] || fail "window with a process: $(gnome)"
# No process to read: the app id's desktop entry names the program, else the class.
call "${G[@]}" SetWindow sssu 'ファイル' org.gnome.Nautilus org.gnome.Nautilus 0
[[ $(gnome) == $'nautilus\tファイル' ]] || fail "window by app id: $(gnome)"
call "${G[@]}" SetWindow sssu '電卓' gnome-calculator '' 0
[[ $(gnome) == $'gnome-calculator\t電卓' ]] || fail "window by class: $(gnome)"
# A window without a desktop entry: the shell's stand-in id "window:N" names nothing.
call "${G[@]}" SetWindow sssu '端末 — メモ' editor-c window:3 0
[[ $(gnome) == $'editor-c\t端末 — メモ' ]] || fail "window-backed app id: $(gnome)"

[[ $("$PROBE" idle mutter) == active ]] || fail "idle 0 ms is not active"
call "${G[@]}" SetIdle t 5000
[[ $("$PROBE" idle mutter) == idle ]] || fail "idle 5 s is not idle"
stop_mock org.gnome.Shell

# The shell without the extension: the probe says how to enable it.
mock org.gnome.Shell mock_gnome_shell.py '{"extension": false}'
out=$(gnome) && fail "answered without the extension: $out"
[[ $out == *"gnome-extensions enable window-probe@ve-karo"* ]] || fail "no extension: $out"
# Another program owning the extension's name is not believed.
bg "$PY" -c '
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
name = dbus.service.BusName("org.vekaro.WindowProbe", dbus.SessionBus())
GLib.MainLoop().run()' >"$WORK/impostor.log" 2>&1
wait_until 30 on_bus org.vekaro.WindowProbe || fail "the impostor did not start: $(cat "$WORK/impostor.log")"
out=$(gnome) && fail "an impostor answered: $out"
[[ $out == *"owned by a program other than GNOME Shell"* ]] || fail "impostor: $out"
kill "${RIG_PIDS[-1]}"; unset 'RIG_PIDS[-1]'
stop_mock org.gnome.Shell

# The extension in the running shell's form: installed where the shell looks,
# replaced when it is the other form, enabled where the shell knows it, and
# the user told exactly what is left to do.
USER_COPY="$XDG_DATA_HOME/gnome-shell/extensions/window-probe@ve-karo"
form_of() { grep -q "^export default class" "$USER_COPY/extension.js" && echo 45 || echo 43; }
gnome_state() { "$PROBE" gnome-state 2>&1; }
shell() { mock org.gnome.Shell mock_gnome_shell.py "$1"; }

# GNOME 48, the extension unknown to the shell (nothing installed yet).
rm -rf "$USER_COPY"
shell '{"extension": false, "shell_version": "48.7"}'
out=$(gnome_state)
[[ $(form_of) == 45 ]] || fail "GNOME 48 got the $(form_of) form"
[[ $out == *"installed in $USER_COPY"* && $out == *"log out and in again"* ]] || fail "fresh install: $out"
grep -q '"48"' "$USER_COPY/metadata.json" || fail "the module form does not name 48"
stop_mock org.gnome.Shell

# GNOME 44 (say, Debian 12's shell downgraded), the 45 form there: replaced by the 43 form;
# the shell holds the old copy as out of date.
shell '{"extension": false, "shell_version": "44.9", "ext_state": 4}'
out=$(gnome_state)
[[ $(form_of) == 43 ]] || fail "GNOME 44 kept the $(form_of) form"
[[ $out == *"earlier copy"*"(now replaced)"*"log out and in again"* ]] || fail "replaced copy: $out"
stop_mock org.gnome.Shell

# Upgraded to GNOME 51, a shell newer than any the module form names: the 45 form, naming 51 too.
shell '{"extension": false, "shell_version": "51.0"}'
out=$(gnome_state)
[[ $(form_of) == 45 ]] || fail "GNOME 51 got the $(form_of) form"
grep -q '"51"' "$USER_COPY/metadata.json" || fail "the module form does not name 51"
[[ $out == *"log out and in again"* ]] || fail "upgraded shell: $out"
stop_mock org.gnome.Shell
# After the log-in the shell knows it, disabled: the probe enables it and it answers at once.
shell '{"extension": false, "shell_version": "51.0", "ext_state": 2}'
out=$(gnome_state)
[[ $out == *"extension (window-probe@ve-karo) on the session bus" ]] || fail "enabling: $out"
call "${G[@]}" SetWindow sssu 'メモ' org.gnome.TextEditor org.gnome.TextEditor "$SLEEP_PID"
[[ $(gnome) == $'sleep	メモ' ]] || fail "after enabling: $(gnome)"
stop_mock org.gnome.Shell

# The same copy, current: nothing rewritten; the user has turned user extensions off.
before=$(stat -c %Y.%i "$USER_COPY/extension.js")
shell '{"extension": false, "shell_version": "51.0", "ext_state": 2, "user_extensions": false}'
out=$(gnome_state)
[[ $(stat -c %Y.%i "$USER_COPY/extension.js") == "$before" ]] || fail "a current copy was rewritten"
[[ $out == *"disable-user-extensions false"* ]] || fail "user extensions off: $out"
stop_mock org.gnome.Shell

# Enabled and answering: nothing to say.
shell '{"shell_version": "51.0", "ext_state": 1}'
out=$(gnome_state)
[[ $out == *"on the session bus" ]] || fail "a working extension: $out"
stop_mock org.gnome.Shell

# GNOME 42: no form serves it; nothing is installed.
rm -rf "$USER_COPY"
shell '{"extension": false, "shell_version": "42.9"}'
out=$(gnome_state)
[[ $out == *"older than 43"* && ! -e $USER_COPY ]] || fail "GNOME 42: $out"
stop_mock org.gnome.Shell

# ---- KWin ---------------------------------------------------------------------
mock org.kde.KWin mock_kwin.py
K=(org.kde.KWin /KWin org.vekaro.Test)
call "${K[@]}" Activate ssss 'Kate — メモ.txt' kate org.kde.kate "$SLEEP_PID"
coproc KW { "$PROBE" kwin-window 2>&1; }
# bash unsets KW_PID as soon as it sees the coprocess end: kept here
kw_pid=$KW_PID
RIG_PIDS+=("$kw_pid")
ask() { echo >&"${KW[1]}"; IFS= read -r -t 20 line <&"${KW[0]}" || fail "the KWin probe did not answer"; echo "$line"; }
# The first question loads the script, which reports the window at its start.
[[ $(ask) == $'sleep\tKate — メモ.txt' ]] || fail "first KWin answer"
script=$(busctl --user call "${K[@]}" LoadedScript | sed 's/^s "//; s/"$//')
grep -q 'workspace.windowActivated' "$script" && grep -q 'workspace.clientActivated' "$script" \
  || fail "the loaded script is not the window script: $script"
call "${K[@]}" Activate ssss 'Dolphin — ホーム' dolphin org.kde.dolphin 0
line=""
reads() { [[ $(ask) == "$1" ]]; }
wait_until 20 reads $'org.kde.dolphin\tDolphin — ホーム' || fail "focus change: $(ask)"
# A report from any other connection is refused and changes nothing.
busctl --user --timeout=20 call org.vekaro.WindowProbe.KWin /org/vekaro/KWinWindowProbe \
  org.vekaro.KWinWindowProbe1 ActiveWindow ssss 'spoof' evil evil 0 >"$WORK/spoof.out" 2>&1 &
SPOOF=$!
# The probe reads the bus when it is asked: ask until the call is answered.
spoof_answered() { ask >/dev/null; gone "$SPOOF"; }
wait_until 20 spoof_answered || fail "the spoofed report was never answered"
wait "$SPOOF" && fail "a spoofed report was taken"
[[ $(ask) == $'org.kde.dolphin\tDolphin — ホーム' ]] || fail "spoofed: $(ask)"
grep -qi "only KWin may report\|access denied" "$WORK/spoof.out" || fail "spoof answer: $(cat "$WORK/spoof.out")"
call "${K[@]}" Activate ssss '' '' '' 0
wait_until 20 reads "error: no window is active" || fail "no active window: $(ask)"

[[ $("$PROBE" idle screensaver) == active ]] || fail "session idle 0 ms is not active"
call "${K[@]}" SetIdle u 4000
[[ $("$PROBE" idle screensaver) == idle ]] || fail "session idle 4 s is not idle"

# KWin restarts (a crash, a new log-in of the compositor): the new one knows
# no script of ours. The running probe loads its script again in the new
# KWin and follows its windows; it never takes a report of the old one.
kill "${RIG_PIDS[-2]}"  # the mock, started before the probe's coprocess
wait_until 10 bus_gone org.kde.KWin || fail "KWin stayed"
unset 'RIG_PIDS[-2]'
RIG_PIDS=("${RIG_PIDS[@]}")
mock org.kde.KWin mock_kwin.py
call "${K[@]}" Activate ssss 'Okular — 仕様書.pdf' okular org.kde.okular "$SLEEP_PID"
wait_until 20 reads $'sleep\tOkular — 仕様書.pdf' || fail "after KWin restarted: $(ask)"
script=$(busctl --user call "${K[@]}" LoadedScript | sed 's/^s "//; s/"$//')
[[ -n $script ]] || fail "the new KWin was given no script"
exec {KW[1]}>&-
wait "$kw_pid" || true
# The probe's coprocess, then the new mock, are the last two started.
unset 'RIG_PIDS[-2]'
RIG_PIDS=("${RIG_PIDS[@]}")
stop_mock org.kde.KWin

# Plasma 5 gave the new script the path of another one still loaded: run()
# there does nothing for ours, and the probe has KWin start it.
mock org.kde.KWin mock_kwin.py '{"run_path_taken": true}'
call "${K[@]}" Activate ssss 'Konsole — ビルド' konsole org.kde.konsole "$SLEEP_PID"
[[ $("$PROBE" kwin-window <<<"" 2>&1) == $'sleep\tKonsole — ビルド' ]] \
  || fail "script started by Scripting.start: $("$PROBE" kwin-window <<<"" 2>&1)"
echo "PASS: GNOME Shell and KWin probes on a scripted session bus"

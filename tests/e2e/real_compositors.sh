#!/usr/bin/env bash
# The GNOME Shell and KWin window probes and idle sources on the real
# compositors, each started headless on a session bus of its own, with two
# GTK windows with Japanese titles (opt-in: configure with -DVK_REAL_DESKTOP=ON;
# scripts/install-deps.sh --desktop installs the desktops).
#
# GNOME Shell (--headless --virtual-monitor): the probe installs Ve-Karo's
# extension in the form of the running shell in the user's folder and says
# that a new log-in is needed (the shell started again); a copy of the other
# form is found out of date, replaced and reported; after the next log-in the
# probe enables the extension itself; focus moved by Alt+Tab typed through
# Mutter's remote-desktop interface; idle time from Mutter's real idle
# monitor. The shell needs logind on a system bus: python3-dbusmock's logind
# template on a private one.
# KWin (kwin_wayland --virtual; Plasma 5 or 6): the probe loads its script
# through org.kde.kwin.Scripting; focus moved by a KWin script of the test;
# the idle signal the Wayland session offers, which tells when input stops.
#
# Both desktops must be installed (scripts/install-deps.sh --desktop): a
# missing one fails the test.
#   real_compositors.sh PROBE_TOOL GNOME_EXTENSION_FORMS
set -euo pipefail
PROBE_BUILT=$(readlink -f "$1")
FORMS_BUILT=$(readlink -f "$2")
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/x11_rig.sh"
need_tools dbus-daemon busctl setpriv
PY=/usr/bin/python3
"$PY" -c 'import dbusmock, gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk' \
  2>/dev/null || { echo "SKIP: python3-dbusmock or GTK 3's bindings are missing (scripts/install-deps.sh --desktop)"; exit 77; }
# Both desktops or none: a rig that ran one of them must not pass for both.
command -v gnome-shell >/dev/null || fail "gnome-shell is not installed (scripts/install-deps.sh --desktop)"
command -v kwin_wayland >/dev/null || fail "kwin_wayland is not installed (scripts/install-deps.sh --desktop)"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP

# The desktops refuse to run as root: as root everything here runs as nobody,
# which needs its own copies of the tools.
USER_AS=()
if [[ $(id -u) -eq 0 ]]; then
  chmod 711 "$WORK"
  USER_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
mkdir -p "$WORK/tools"
cp "$PROBE_BUILT" "$HERE/wayland_window.py" "$HERE/dbus/mutter_keys.py" "$WORK/tools/"
cp -r "$FORMS_BUILT" "$WORK/tools/gnome-shell"
chmod -R a+rX "$WORK/tools"
PROBE="$WORK/tools/probe_tool"
# The app the probes name for a window of wayland_window.py: its process's executable.
WINDOW_APP=$(basename "$(readlink -f "$PY")")

# desktop NAME: a folder $D for one desktop, and AS, which runs a command
# there as its user, in its session (bus, runtime folder, home).
desktop() {
  D="$WORK/$1"
  mkdir -p "$D/run" "$D/home"
  chmod 700 "$D/run"
  AS=("${USER_AS[@]}" env -i -C "$D/home" PATH="$PATH" HOME="$D/home" XDG_RUNTIME_DIR="$D/run" LANG=C.UTF-8
    DBUS_SESSION_BUS_ADDRESS="unix:path=$D/bus" VK_GNOME_EXTENSION_FORMS="$WORK/tools/gnome-shell")
}
own() { if [[ ${#USER_AS[@]} -gt 0 ]]; then chown -R nobody:nogroup "$D"; fi; }
bus_up() { "${AS[@]}" busctl --user list >/dev/null 2>&1; }
on_bus() { "${AS[@]}" busctl --user list --no-legend 2>/dev/null | awk '{print $1}' | grep -qx "$1"; }
start_session_bus() {
  bg "${AS[@]}" dbus-daemon --session --nofork --address="unix:path=$D/bus" >"$D/bus.log" 2>&1
  wait_until 30 bus_up || fail "the session bus did not start: $(cat "$D/bus.log")"
}
# open_window APP_ID TITLE [NEXT_TITLE]: a GTK window on $WL; its PID in WINDOW_PID.
open_window() {
  bg "${AS[@]}" WAYLAND_DISPLAY="$WL" GDK_BACKEND=wayland "$PY" "$WORK/tools/wayland_window.py" "$@" \
    >"$D/window-$1.log" 2>&1
  WINDOW_PID=${RIG_PIDS[-1]}
}
# reads PROBE_ARGS... WANT: the probe's answer is WANT.
reads() { [[ $("${AS[@]}" WAYLAND_DISPLAY="$WL" "$PROBE" "${@:1:$#-1}" 2>&1) == "${!#}" ]]; }
answer() { "${AS[@]}" WAYLAND_DISPLAY="$WL" "$PROBE" "$@" 2>&1 || true; }
RAN=()

# ---- GNOME Shell ----------------------------------------------------------------
run_gnome() {
  desktop gnome
  WL=vk-gnome
  local copy="$D/home/.local/share/gnome-shell/extensions/window-probe@ve-karo"
  mkdir -p "$D/home"
  own
  # logind, which the shell asks at its start, on a system bus of the test's own.
  bg "${AS[@]}" dbus-daemon --session --nofork --address="unix:path=$D/system" >"$D/system.log" 2>&1
  system_up() { "${AS[@]}" busctl --address="unix:path=$D/system" list >/dev/null 2>&1; }
  wait_until 30 system_up || fail "the system bus did not start: $(cat "$D/system.log")"
  bg "${AS[@]}" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$D/system" "$PY" -m dbusmock --system --template logind \
    >"$D/logind.log" 2>&1
  logind_up() { "${AS[@]}" busctl --address="unix:path=$D/system" list --no-legend | grep -q '^org.freedesktop.login1 '; }
  wait_until 30 logind_up || fail "the logind mock did not start: $(cat "$D/logind.log")"
  start_session_bus
  # A log-in: the shell started on the session's bus; `shell` is its pid.
  local shell="" logins=0
  shell_up() {
    "${AS[@]}" busctl --user get-property org.gnome.Shell /org/gnome/Shell org.gnome.Shell.Extensions \
      ShellVersion >/dev/null 2>&1
  }
  log_in() {
    logins=$((logins + 1))
    bg "${AS[@]}" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$D/system" gnome-shell --headless --wayland --no-x11 \
      --virtual-monitor 1280x800 --wayland-display "$WL" >"$D/shell-$logins.log" 2>&1
    shell=${RIG_PIDS[-1]}
    wait_until 180 shell_up || fail "GNOME Shell did not start: $(tail -30 "$D/shell-$logins.log")"
  }
  shell_gone() { ! kill -0 "$shell" 2>/dev/null; }
  log_out() {
    # GNOME Shell may crash on its way out of a headless session (SIGSEGV
    # after SIGTERM, on 43 and 48 alike); its own end is not under test, and
    # a disowned job's crash is not reported.
    disown "$shell" 2>/dev/null || true
    kill "$shell"
    wait_until 60 shell_gone || fail "GNOME Shell did not end"
    unset 'RIG_PIDS[-1]'
    "${AS[@]}" busctl --user list >/dev/null  # the bus outlives the shell
  }
  state_of() {
    "${AS[@]}" busctl --user call org.gnome.Shell /org/gnome/Shell org.gnome.Shell.Extensions \
      GetExtensionInfo s window-probe@ve-karo 2>/dev/null | grep -o '"state" d [0-9]*' | awk '{print $3}'
  }
  log_in
  local version major want other
  version=$("${AS[@]}" busctl --user get-property org.gnome.Shell /org/gnome/Shell org.gnome.Shell.Extensions ShellVersion | awk '{print $2}' | tr -d '"')
  major=${version%%.*}
  if ((major >= 45)); then want=45 other=43; else want=43 other=45; fi
  form_of() { grep -q '^export default class' "$copy/extension.js" && echo 45 || echo 43; }

  # Missing: the probe installs the shell's form and says a new log-in is needed.
  local out
  out=$(answer gnome-state)
  [[ -f $copy/extension.js && $(form_of) == "$want" ]] || fail "GNOME $version, installed form: $(ls -R "$copy" 2>&1)"
  [[ $out == *"installed in $copy"*"log out and in again"* ]] || fail "GNOME $version, fresh install: $out"
  # The other form in its place (a shell upgraded from 44, or a copy of an
  # older program): the shell finds it out of date; the probe replaces it.
  rm -rf "$copy"
  cp -r "$WORK/tools/gnome-shell/$other/window-probe@ve-karo" "$copy"
  own
  log_out
  log_in
  [[ $(state_of) == 4 ]] || fail "GNOME $version, the other form was not out of date: state $(state_of)"
  out=$(answer gnome-state)
  [[ $(form_of) == "$want" ]] || fail "GNOME $version, the out-of-date copy was kept"
  [[ $out == *"earlier copy"*"(now replaced)"*"log out and in again"* ]] || fail "GNOME $version, out of date: $out"
  # The next log-in: the shell knows the right copy, and the probe enables it.
  log_out
  log_in
  out=$(answer gnome-state)
  [[ $out == *"extension (window-probe@ve-karo) on the session bus" ]] || fail "GNOME $version, enabling: $out"
  [[ $(state_of) == 1 ]] || fail "GNOME $version, not enabled: state $(state_of)"
  # The shell shows its overview at the start, where no window has the focus.
  gnome_reads() {
    "${AS[@]}" busctl --user set-property org.gnome.Shell /org/gnome/Shell org.gnome.Shell \
      OverviewActive b false 2>/dev/null || true
    reads gnome-window "$1"
  }
  wait_until 60 gnome_reads "no window is active" \
    || fail "GNOME, no window: $(answer gnome-window; tail -20 "$D/shell-$logins.log")"

  open_window editor-a "Alpha 週報 — 第3四半期"
  local pid_a=$WINDOW_PID
  wait_until 60 gnome_reads "$WINDOW_APP"$'\tAlpha 週報 — 第3四半期' \
    || fail "GNOME, first window: $(answer gnome-window)"
  # The extension's own answer: the window's class is its app id, it has no
  # desktop entry (so no app id), and the pid is the window's process.
  local raw
  raw=$("${AS[@]}" busctl --user call org.vekaro.WindowProbe /org/vekaro/WindowProbe \
    org.vekaro.WindowProbe1 GetActiveWindow)
  [[ $raw == *' "editor-a" "" '"$pid_a" ]] || fail "GNOME, the extension's answer: $raw (pid $pid_a)"
  open_window editor-b "Beta 議事録" "Beta 議事録（編集中）"
  local pid_b=$WINDOW_PID
  wait_until 60 gnome_reads "$WINDOW_APP"$'\tBeta 議事録' || fail "GNOME, second window: $(answer gnome-window)"
  # The title as it changes.
  kill -USR1 "$pid_b"
  wait_until 30 gnome_reads "$WINDOW_APP"$'\tBeta 議事録（編集中）' || fail "GNOME, new title: $(answer gnome-window)"

  # Alt+Tab, typed: the focus goes back and forth.
  alt_tab() { "${AS[@]}" "$PY" "$WORK/tools/mutter_keys.py" ffe9+ff09; }
  alt_tab || fail "GNOME, Alt+Tab could not be typed"
  wait_until 30 gnome_reads "$WINDOW_APP"$'\tAlpha 週報 — 第3四半期' || fail "GNOME, Alt+Tab: $(answer gnome-window)"
  alt_tab
  wait_until 30 gnome_reads "$WINDOW_APP"$'\tBeta 議事録（編集中）' || fail "GNOME, Alt+Tab back: $(answer gnome-window)"
  # The window in front closed: the other one has the focus.
  kill "$pid_b"
  wait_until 30 gnome_reads "$WINDOW_APP"$'\tAlpha 週報 — 第3四半期' || fail "GNOME, after a close: $(answer gnome-window)"

  # The probe and the input source the session picks.
  AS+=(XDG_CURRENT_DESKTOP=GNOME)
  wait_until 30 reads window "$WINDOW_APP"$'\tAlpha 週報 — 第3四半期' || fail "GNOME, chosen probe: $(answer window)"
  out=$(answer input)
  [[ ${out%%$'\t'*} == org.gnome.Mutter.IdleMonitor ]] || fail "GNOME, input source: $out"

  # Idle from Mutter's own idle monitor: idle after a second without input,
  # active again once a key is pressed.
  wait_until 30 reads idle mutter idle || fail "GNOME, never idle: $(answer idle mutter)"
  key_wakes() { "${AS[@]}" "$PY" "$WORK/tools/mutter_keys.py" ffe1 && reads idle mutter active; }
  wait_until 30 key_wakes || fail "GNOME, a key did not end the idle time: $(answer idle mutter)"
  kill -0 "$shell" || fail "GNOME Shell ended: $(tail -20 "$D/shell-$logins.log")"
  RAN+=("GNOME Shell $version")
}

# ---- KWin ---------------------------------------------------------------------
run_kwin() {
  desktop kwin
  WL=vk-kwin
  # Debian gives kwin_wayland the capability to raise its limits; where the
  # container may not grant it, running the file fails (EPERM). A copy has none.
  cp /usr/bin/kwin_wayland "$D/kwin_wayland"
  own
  start_session_bus
  bg "${AS[@]}" QT_QPA_PLATFORM=wayland KWIN_COMPOSE=Q "$D/kwin_wayland" --virtual --no-lockscreen \
    --socket "$WL" --width 1280 --height 800 >"$D/kwin.log" 2>&1
  local kwin=${RIG_PIDS[-1]}
  kwin_up() { on_bus org.kde.KWin && [[ -S $D/run/$WL ]]; }
  wait_until 180 kwin_up || fail "KWin did not start: $(tail -30 "$D/kwin.log")"

  # The probe as the watcher runs it: one process asked once a second.
  coproc KW { "${AS[@]}" "$PROBE" kwin-window 2>&1; }
  RIG_PIDS+=("$KW_PID")
  ask() { echo >&"${KW[1]}"; IFS= read -r -t 30 line <&"${KW[0]}" || fail "the KWin probe did not answer"; echo "$line"; }
  kwin_reads() { [[ $(ask) == "$1" ]]; }
  wait_until 60 kwin_reads "error: no window is active" || fail "KWin, no window: $(ask; tail -20 "$D/kwin.log")"
  open_window editor-a "Alpha 週報 — 第3四半期"
  wait_until 60 kwin_reads "$WINDOW_APP"$'\tAlpha 週報 — 第3四半期' || fail "KWin, first window: $(ask)"
  open_window editor-b "Beta 議事録" "Beta 議事録（編集中）"
  local pid_b=$WINDOW_PID
  wait_until 60 kwin_reads "$WINDOW_APP"$'\tBeta 議事録' || fail "KWin, second window: $(ask)"
  kill -USR1 "$pid_b"
  wait_until 30 kwin_reads "$WINDOW_APP"$'\tBeta 議事録（編集中）' || fail "KWin, new title: $(ask)"
  # Focus moved by a script of the test, as a click would.
  local n=0
  activate() {
    n=$((n + 1))
    # Plasma 6 names windows and the active one differently from Plasma 5.
    printf '%s\n' "const all = workspace.windowList ? workspace.windowList() : workspace.clientList();" \
      "for (const c of all) if (c.resourceClass == \"$1\") {" \
      "  if (workspace.windowList) workspace.activeWindow = c; else workspace.activeClient = c;" \
      "}" >"$D/activate-$n.js"
    chmod a+r "$D/activate-$n.js"
    "${AS[@]}" busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting loadScript ss \
      "$D/activate-$n.js" "ve-karo-test-$n" >/dev/null
    "${AS[@]}" busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting start
  }
  activate editor-a || fail "KWin, the test's script was not taken"
  wait_until 30 kwin_reads "$WINDOW_APP"$'\tAlpha 週報 — 第3四半期' || fail "KWin, focus moved: $(ask)"
  activate editor-b
  wait_until 30 kwin_reads "$WINDOW_APP"$'\tBeta 議事録（編集中）' || fail "KWin, focus back: $(ask)"
  exec {KW[1]}>&-

  # The probe and the input source the session picks.
  AS+=(XDG_CURRENT_DESKTOP=KDE)
  wait_until 30 reads window "$WINDOW_APP"$'\tBeta 議事録（編集中）' || fail "KWin, chosen probe: $(answer window)"
  local out
  out=$(answer input)
  case ${out%%$'\t'*} in
    ext-idle-notify-v1 | org_kde_kwin_idle | org.freedesktop.ScreenSaver) ;;
    *) fail "KWin, input source: $out" ;;
  esac
  KWIN_INPUT=${out%%$'\t'*}

  # The idle signal itself: the listener finds the user active at its start,
  # until KWin tells it that a second passed without input; then it is quiet.
  mkfifo "$D/listen.in"
  # (Started here, not through bg, whose caller would open the FIFO and wait.)
  "${AS[@]}" WAYLAND_DISPLAY="$WL" "$PROBE" listen <"$D/listen.in" >"$D/listen.out" 2>&1 &
  RIG_PIDS+=("$!")
  exec 7>"$D/listen.in"
  wait_until 30 grep -qx active "$D/listen.out" || fail "KWin, never active: $(cat "$D/listen.out")"
  local seen=-1 since=0
  quiet_for_3s() {
    local n
    n=$(grep -cx active "$D/listen.out")
    if [[ $n != "$seen" ]]; then seen=$n since=$(now_us); fi
    (($(now_us) - since > 3000000))
  }
  wait_until 60 quiet_for_3s || fail "KWin, never idle: $(tail -5 "$D/listen.out")"
  exec 7>&-
  kill -0 "$kwin" || fail "KWin ended: $(tail -20 "$D/kwin.log")"
  RAN+=("KWin $("$D/kwin_wayland" --version 2>/dev/null | awk '{print $2}') (input: $KWIN_INPUT)")
}

run_gnome
run_kwin
echo "PASS: window probes and idle on ${RAN[*]}"

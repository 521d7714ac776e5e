#!/usr/bin/env bash
# Starts the program with its windows on a virtual X display against an empty
# home folder: the splash shows (screenshot), the server answers, the tray menu
# opens from the icon, toggles recording and opens the dashboard (screenshots),
# and SIGINT ends the program. Without trayer the desktop has no system tray,
# and the program must say so and keep running.
#   desktop_start.sh PROGRAM X_QUERY SCREENSHOT_DIR [tray|no-tray]
# In the no-tray run the remembered port is taken, so the port dialog opens
# first and is answered with another port.
set -euo pipefail
source "$(dirname "$0")/../testing/wait_until.sh"
BIN=$(readlink -f "$1")
X_QUERY=$(readlink -f "$2")
SHOTS=$(mkdir -p "$3" && readlink -f "$3")
MODE=${4:-tray}
for tool in Xvfb import xdotool xprop curl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- stdout"; cat "$WORK/out" 2>/dev/null || true
  echo "--- stderr"; cat "$WORK/err" 2>/dev/null || true
  exit 1
}
# True once the screen area W H X Y shows a window that has painted itself:
# bright on average, where the bare screen beneath is black.
painted() {
  local mean
  mean=$(import -window root -crop "$1x$2+$3+$4" -format '%[fx:mean]' info:-) || return 1
  [[ $mean == 1 || $mean == 0.[5-9]* ]]
}
window_painted() {  # window_painted WINDOW_ID
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")" || return 1
  painted "$WIDTH" "$HEIGHT" "$X" "$Y"
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

exec 5>"$WORK/display"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp -noreset 2>"$WORK/xvfb.log" &
PIDS+=("$!")
wait_until 30 test -s "$WORK/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$WORK/display")"
export XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME/.ve-karo" "$WORK/cwd" "$WORK/bin"
# The desktop's URL handler, recording what it was asked to open.
printf '#!/bin/sh\necho "$1" >> "%s/opened"\n' "$WORK" > "$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"

TRAY=0
if [ "$MODE" = tray ]; then
  command -v trayer >/dev/null || { echo "SKIP: trayer missing"; exit 77; }
  trayer --edge top --align right --widthtype pixel --width 48 --heighttype pixel --height 48 \
    --SetDockType true --transparent false 2>"$WORK/trayer.log" &
  PIDS+=("$!")
  TRAY=1
  wait_until 30 "$X_QUERY" tray-owned || fail "trayer did not take the system tray"
fi

PORT=$(free_port)
printf '{"port": %s}' "$PORT" > "$HOME/.ve-karo/my_app_config.json"
if [ "$MODE" = no-tray ]; then
  TAKEN=$PORT
  python3 -c 'import socket,sys,time; s=socket.socket(); s.bind(("127.0.0.1",int(sys.argv[1]))); s.listen(); time.sleep(60)' "$TAKEN" &
  PIDS+=("$!")
  wait_until 30 port_accepts "$TAKEN" || fail "the stand-in did not take port $TAKEN"
  PORT=$(free_port)
fi
cd "$WORK/cwd"
"$BIN" --no-watchers > "$WORK/out" 2> "$WORK/err" &
PID=$!; PIDS+=("$PID")

# The splash: a 246x300 window, centred, shown for three seconds from its start.
splash_mapped() { xwininfo -root -tree | grep -q "246x300+"; }
wait_until 15 splash_mapped || fail "no splash window"
xwininfo -root -tree | grep "246x300+" | grep -q "+517+250" || fail "splash not centred"
if wait_until 3 painted 246 300 517 250; then
  import -window root "$SHOTS/splash.png"
else
  echo "note: the splash went before it was seen drawn; no screenshot" >&2
fi

if [ "$MODE" = no-tray ]; then
  # The port dialog, from a child process, offering the next port.
  wait_until 30 xdotool search --onlyvisible --name "Ve-Karo : " || fail "no port dialog"
  DIALOG=$(xdotool search --onlyvisible --name "Ve-Karo : " | head -1)
  wait_until 30 window_painted "$DIALOG" || fail "the port dialog is not drawn"
  import -window root "$SHOTS/port_dialog.png"
  xdotool windowfocus --sync "$DIALOG"
  xdotool key ctrl+a type "$PORT"
  xdotool key Return
  wait_until 10 grep -q "{\"port\": $PORT}" "$HOME/.ve-karo/my_app_config.json" \
    || fail "the chosen port was not saved"
fi
wait_until 30 curl -sf "http://127.0.0.1:$PORT/api/" || fail "the server does not answer"
splash_gone() { ! splash_mapped; }
wait_until 5 splash_gone || fail "the splash stayed"

if [ "$TRAY" = 1 ]; then
  wait_until 10 grep -q "tray icon shown" "$HOME/.ve-karo/logs/daemon.log" || fail "no tray icon"
  # The icon sits at the right end of trayer's 48x48 panel, top right, once
  # trayer has taken it in.
  icon_window() { "$X_QUERY" window-at 1268 24; }
  icon_in_panel() { [[ $(xprop -id "$(icon_window)" _NET_WM_PID) == *" = $PID" ]]; }
  wait_until 30 icon_in_panel || fail "the tray icon is not in trayer's panel"
  ICON=$(($(icon_window)))
  # The program's shown windows other than the icon: the open menu.
  menu_window() { xdotool search --onlyvisible --pid "$PID" | grep -vx "$ICON"; }
  menu_closed() { ! menu_window; }
  menu() {  # opens the context menu and picks the enabled item number $1 from the top
    local window
    xdotool mousemove 1268 24 click 3
    wait_until 10 menu_window || fail "the tray menu did not open"
    window=$(menu_window | head -1)
    # Drawn, the menu has been shown completely, keyboard grab included, so
    # the keys below reach it.
    wait_until 10 window_painted "$window" || fail "the tray menu is not drawn"
    [ -n "${2:-}" ] && import -window root "$SHOTS/$2"
    for _ in $(seq 1 "$1"); do xdotool key Down; done
    xdotool key Return
    wait_until 10 menu_closed || fail "the tray menu stayed open"
  }
  menu 1 tray_menu_running.png
  wait_until 5 grep -q "state : True" "$WORK/out" || fail "the menu did not toggle recording"
  menu 1 tray_menu_stopped.png
  wait_until 5 grep -q "state : False" "$WORK/out" || fail "the menu did not toggle back"
  menu 2
  wait_until 5 grep -q "http://127.0.0.1:$PORT/dashboard" "$WORK/opened" \
    || fail "the menu did not open the dashboard"
  # Activating the icon itself opens the dashboard too.
  xdotool mousemove 1268 24 click 1
  opened_twice() { [ "$(wc -l <"$WORK/opened")" -ge 2 ]; }
  wait_until 5 opened_twice || fail "activating the icon opened nothing"
else
  wait_until 10 grep -q "No system tray on this desktop. Dashboard: http://127.0.0.1:$PORT/dashboard" \
    "$WORK/out" || fail "no line about the missing tray"
  grep -q "this desktop has no system tray" "$HOME/.ve-karo/logs/daemon.log" || fail "not logged"
fi
kill -0 "$PID" || fail "the program ended"

kill -INT "$PID"
set +e; wait "$PID"; RC=$?; set -e
[ "$RC" = 0 ] || fail "exit code $RC after SIGINT"
grep -q "Quit programs." "$WORK/out" || fail "no quit line"
echo "desktop start: ok (tray: $TRAY; screenshots in $SHOTS)"

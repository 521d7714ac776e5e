#!/usr/bin/env bash
# The window probe of wlroots compositors against a headless compositor
# (sway, or labwc): the window in front, as focus moves between two foot
# windows, one with a Japanese title; then the window watcher of `ve-karo
# --headless` on the same desktop, whose focus changes become activity
# records. The compositor's idle signal (org_kde_kwin_idle on sway 1.7,
# ext-idle-notify-v1 on later ones) is the watcher's input there: three
# minutes without input become a blank period, and keys typed through a
# virtual keyboard (wtype) end it.
#   wayland_probe.sh PROBE_TOOL VE_KARO [sway|labwc]
set -euo pipefail
PROBE=$(readlink -f "$1")
BIN=$(readlink -f "$2")
WHICH=${3:-sway}
source "$(dirname "$0")/wayland_rig.sh"
need_compositor "$WHICH"
need_tools wtype setpriv sqlite3 python3 curl
unset DISPLAY

start_compositor "$WHICH"
# The window probe's answer: true when it reads `want` within ten seconds.
reads() { [[ $("$PROBE" window 2>&1) == "$1" ]]; }
window_reads() { wait_until 10 reads "$1"; }

# ---- window probe -----------------------------------------------------------
out=$("$PROBE" window 2>&1) && fail "an empty desktop answered: $out"
[[ $out == "no window is active" ]] || fail "empty desktop: $out"

open_foot editor-a "Alpha 週報 — 第3四半期"
window_reads $'editor-a\tAlpha 週報 — 第3四半期' || fail "first window: $("$PROBE" window 2>&1)"
open_foot editor-b "Beta 議事録"
window_reads $'editor-b\tBeta 議事録' || fail "second window: $("$PROBE" window 2>&1)"
focus_window editor-a
window_reads $'editor-a\tAlpha 週報 — 第3四半期' || fail "focus back: $("$PROBE" window 2>&1)"
focus_window editor-b
window_reads $'editor-b\tBeta 議事録' || fail "focus again: $("$PROBE" window 2>&1)"

# ---- input source -----------------------------------------------------------
# sway 1.7 offers only KDE's idle protocol; nobody here may read /dev/input.
source=$("$PROBE" input 2>&1) || fail "no input source: $source"
[[ ${source%%$'\t'*} == org_kde_kwin_idle || ${source%%$'\t'*} == ext-idle-notify-v1 ]] \
  || fail "input source: $source"

# ---- window watcher ---------------------------------------------------------
program_home

focus_window editor-a
window_reads $'editor-a\tAlpha 週報 — 第3四半期' || fail "before the watcher: $("$PROBE" window 2>&1)"
cd "$WORK/cwd"
bg "$BIN" --headless >"$WORK/out" 2>"$WORK/err"
# The recorder is made right after the watcher's first sample.
wait_until 60 logged "VeKaro.awatch.ActionRecorder" \
  || fail "the window watcher took no sample: $(cat "$WORK/err"; tail -20 "$D/logs/daemon.log")"
logged "zwlr_foreign_toplevel_manager_v1" || fail "the Wayland probe was not chosen: $(grep window_probe "$D/logs/daemon.log")"

focus_window editor-b
row=$(wait_sql "SELECT app || '|' || title FROM activities_activity WHERE app = 'editor-a'" 30) \
  || fail "no record for editor-a: $(sql 'SELECT * FROM activities_activity'; tail -5 "$D/logs/daemon.log")"
[[ $row == "editor-a|Alpha 週報 — 第3四半期" ]] || fail "editor-a stored as $row"
focus_window editor-a
row=$(wait_sql "SELECT app || '|' || title FROM activities_activity WHERE app = 'editor-b'" 30) \
  || fail "no record for editor-b: $(sql 'SELECT * FROM activities_activity')"
[[ $row == "editor-b|Beta 議事録" ]] || fail "editor-b stored as $row"
# The about page learns which probe reads the windows.
state=$(curl -sf "http://127.0.0.1:$PORT/api/ext/window_probe/") || fail "no window probe state"
[[ $state == '{"probe":"wlroots","message":"Wayland session ('*'zwlr_foreign_toplevel_manager_v1","input":"'"${source%%$'\t'*}"'","input_message":"Wayland session: '*'idle notifications'* ]] \
  || fail "window probe state: $state"
order=$(sql "SELECT app FROM activities_activity ORDER BY start_time" | tr '\n' ' ')
[[ $order == "editor-a editor-b " ]] || fail "records in order: $order"

# ---- idle, as the compositor tells it ----------------------------------------
# Nothing types now: after 180 polls the record of editor-a is cut where the
# idle stretch began. The deadline covers the three minutes on a slow machine.
cut=$(wait_sql "SELECT id FROM activities_activity
  WHERE app = 'editor-a' ORDER BY start_time LIMIT 1 OFFSET 1" 300) \
  || fail "the idle stretch was not cut: $(sql 'SELECT app, start_time, duration FROM activities_activity'; tail -5 "$D/logs/daemon.log")"
sql "SELECT count(*) FROM activities_activity WHERE app = 'blank'" | grep -qx 0 \
  || fail "a blank record before any input came"
# Keys typed into the window: the compositor says the user is back, and the
# blank period is delivered from where the cut record ends to now.
"${AS[@]}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" wtype 'x' || fail "wtype failed"
wait_sql "SELECT id FROM activities_activity WHERE app = 'blank'" 30 >/dev/null \
  || fail "typing did not end the blank period: $(sql 'SELECT app, start_time, duration FROM activities_activity')"
# Durations are whole seconds.
gap=$(sql "SELECT abs((julianday(b.start_time) - julianday(a.start_time)) * 86400 - a.duration) <= 1
  FROM activities_activity a, activities_activity b WHERE a.id = $cut AND b.app = 'blank' AND b.title = 'blank'")
[[ $gap == 1 ]] || fail "the blank record does not start where the cut record ends: $(sql 'SELECT app, title, start_time, duration FROM activities_activity')"
echo "PASS: wlroots window probe, watcher and idle signal on $WHICH"

#!/usr/bin/env bash
# Both watchers of `ve-karo --headless`, posting to its own server, on a real
# Xvfb desktop with openbox and a real PulseAudio null sink: window switches,
# key presses, a drag and scrolls become an activity record with the right
# counts; a sound played for a few seconds becomes one audio activity record
# labelled with the window in front.
#   watchers_end_to_end.sh VE_KARO X_TEST_WINDOW
set -euo pipefail
BIN=$(readlink -f "$1")
X_TEST_WINDOW=$(readlink -f "$2")
source "$(dirname "$0")/x11_rig.sh"
need_tools Xvfb openbox xdotool xdpyinfo xprop pulseaudio paplay sox sqlite3 curl python3

start_x
start_pulse
export HOME="$WORK/home"
D="$HOME/.ve-karo"
mkdir -p "$D" "$WORK/cwd"
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf '{"port": %s}' "$PORT" >"$D/my_app_config.json"
sql() { sqlite3 "$D/db.sqlite3" "$1"; }
# Waits up to $2 seconds for the query $1 to answer something.
wait_sql() {
  local out
  for _ in $(seq $(($2 * 10))); do
    out=$(sql "$1" 2>/dev/null || true)
    [[ -n $out ]] && { echo "$out"; return 0; }
    sleep 0.1
  done
  return 1
}

open_window "Editor One" --size 600x400
cd "$WORK/cwd"
bg "$BIN" --headless >"$WORK/out" 2>"$WORK/err"
VK=${RIG_PIDS[-1]}
for _ in $(seq 150); do
  grep -q "FILE_ROTATE= None" "$D/logs/daemon.log" 2>/dev/null && break
  sleep 0.1
done
grep -q "VeKaro.awatch.aw_start - INFO - start application." "$D/logs/daemon.log" \
  || fail "the window watcher did not start: $(cat "$WORK/err")"
for line in "poll_time= 1" "TIME_ZONE= UTC" "EV_PRODUCER_CLASS= HttpEventProducerLocal" \
  "POST_URL= http://127.0.0.1:$PORT/" "get_settings_from_remote: http://127.0.0.1:$PORT/api/Activity/DaemonSettings/1/"; do
  grep -q -- "- INFO - $line" "$D/logs/daemon.log" || fail "no log line '$line'"
done
sleep 2.5  # the keyboard listener starts a second after the mouse listener

# Input into Editor One: 5 counted keys (the arrow is not), a drag of 60 by
# 60 inside the window, three scroll steps.
WID=$(xdotool getactivewindow)
xdotool key a b c Left d e
xdotool mousemove --window "$WID" 100 200 mousedown 1 mousemove --window "$WID" 160 140 mouseup 1
xdotool click 4 click 5 click 4
sleep 1.5
open_window "Editor Two" --size 600x400
row=$(wait_sql "SELECT app, strokes, scrolls, distance_x, distance_y FROM activities_activity
                WHERE title = 'Editor One'" 10) || fail "no record for Editor One: $(sql 'SELECT * FROM activities_activity')"
[[ $row == "x_test_window|5|3|60.0|60.0" ]] || fail "Editor One stored as $row"

# A sound of 4 s with Editor Two in front: one audio activity record.
sox -n -r 44100 -c 2 -b 16 "$WORK/tone.wav" synth 4 sine 440 vol 0.3
paplay -d nullsink "$WORK/tone.wav"
row=$(wait_sql "SELECT start_app || '|' || start_title || '|' || duration FROM activities_audioactivity" 10) \
  || fail "no audio activity record; log: $(grep -i audio "$D/logs/daemon.log" | tail -5)"
[[ $row == "x_test_window|Editor Two|"[3-5] ]] || fail "audio record $row"
sleep 1
[[ $(sql "SELECT count(*) FROM activities_audioactivity") == 1 ]] || fail "more than one audio record"

open_window "Editor Three" --size 600x400
wait_sql "SELECT app FROM activities_activity WHERE title = 'Editor Two'" 10 >/dev/null \
  || fail "no record for Editor Two"

kill -INT "$VK"
set +e; wait "$VK"; RC=$?; set -e
[[ $RC == 0 ]] || fail "exit code $RC after SIGINT: $(cat "$WORK/err")"
! grep -q " - ERROR - " "$D/logs/daemon.log" || fail "errors logged: $(grep ' - ERROR - ' "$D/logs/daemon.log")"
echo "watchers end to end: ok"

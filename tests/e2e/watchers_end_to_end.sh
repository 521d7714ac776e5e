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
need_tools Xvfb openbox xdotool xdpyinfo xprop pulseaudio paplay pactl sox sqlite3 curl python3

# How much later than the sound the audio watcher may note its start or end:
# one pause between polls (Poll_time, 0.2 s), the poll itself, and the wait
# for a processor on a busy machine.
POLL_GRANULARITY_MS=1000

start_x
start_pulse
program_home
# True when no thread of process $1 is running or waiting for a processor:
# whatever was sent to it before has been taken in.
threads_asleep() {
  local stat fields
  for stat in /proc/"$1"/task/*/stat; do
    fields=$(<"$stat") || return 1
    fields=${fields##*) }  # the state follows the command name in brackets
    [[ ${fields:0:1} == [SI] ]] || return 1
  done
}
# Asleep at two looks in a row, so that a thread that was between a lock and
# the next read of its socket is not taken for idle.
settled() { threads_asleep "$1" && sleep 0.05 && threads_asleep "$1"; }

open_window "Editor One" --size 600x400
cd "$WORK/cwd"
bg "$BIN" --headless >"$WORK/out" 2>"$WORK/err"
VK=${RIG_PIDS[-1]}
wait_until 30 logged "FILE_ROTATE= None"
logged "VeKaro.awatch.aw_start - INFO - start application." \
  || fail "the window watcher did not start: $(cat "$WORK/err")"
for line in "poll_time= 1" "TIME_ZONE= UTC" "EV_PRODUCER_CLASS= HttpEventProducerLocal" \
  "POST_URL= http://127.0.0.1:$PORT/" "get_settings_from_remote: http://127.0.0.1:$PORT/api/Activity/DaemonSettings/1/"; do
  grep -q -- "- INFO - $line" "$D/logs/daemon.log" || fail "no log line '$line'"
done
# The keyboard listener starts a second after the mouse listener.
wait_until 30 logged "ActionRecorder - DEBUG - listening to the keyboard" \
  || fail "the input listeners did not start: $(grep ActionRecorder "$D/logs/daemon.log")"
logged "ActionRecorder - DEBUG - listening to the mouse" || fail "no mouse listener"

# Input into Editor One: 5 counted keys (the arrow is not), a drag of 60 by
# 60 inside the window, three scroll steps.
WID=$(xdotool getactivewindow)
xdotool key a b c Left d e
xdotool mousemove --window "$WID" 100 200 mousedown 1 mousemove --window "$WID" 160 140 mouseup 1
xdotool click 4 click 5 click 4
# The X server has passed the input on to the listeners by the time xdotool
# returns; the window changes once the program has taken it in.
wait_until 30 settled "$VK" || fail "the program stays busy after the input"
open_window "Editor Two" --size 600x400
row=$(wait_sql "SELECT app, strokes, scrolls, distance_x, distance_y FROM activities_activity
                WHERE title = 'Editor One'" 30) || fail "no record for Editor One: $(sql 'SELECT * FROM activities_activity')"
[[ $row == "x_test_window|5|3|60.0|60.0" ]] || fail "Editor One stored as $row"

# A sound of 4 s with Editor Two in front: one audio activity record.
sox -n -r 44100 -c 2 -b 16 "$WORK/tone.wav" synth 4 sine 440 vol 0.3
# The sound is in use for as long as the server keeps the stream: the 4 s of
# the tone, the null sink's latency (up to 2 s) that paplay waits for, and on
# a busy machine more. So the record is held against the sink's state as the
# server reports it while the tone plays, stamped by the program's clock:
# the first and last looks that found it playing, the first that found it
# idle again.
T0=$(now_us)
paplay -d nullsink "$WORK/tone.wav" &
PLAY=$!
first_running='' last_running='' idle_at=''
while :; do
  looked=$(now_us)
  state=$(sink_state)
  answered=$(now_us)
  if [[ $state == RUNNING ]]; then
    first_running=${first_running:-$answered}
    last_running=$looked
  elif [[ -n $first_running ]]; then
    idle_at=$answered
    break
  fi
  ((answered - T0 < 60000000)) || fail "the tone did not play and end within 60 s (sink: $state)"
  sleep 0.05
done
wait "$PLAY" || fail "paplay failed"
row=$(wait_sql "SELECT start_app || '|' || start_title || '|' || duration || '|' ||
                       start_time || '|' || end_time FROM activities_audioactivity" 30) \
  || fail "no audio activity record; log: $(grep -i audio "$D/logs/daemon.log" | tail -5)"
IFS='|' read -r app title duration start_time end_time <<<"$row"
[[ "$app|$title" == "x_test_window|Editor Two" ]] || fail "audio record $row"
start_us=$(date -u -d "$start_time" +%s%6N)
end_us=$(date -u -d "$end_time" +%s%6N)
ms() { echo "$((($1 - T0) / 1000)) ms"; }
timeline="paplay at 0 ms; sink playing by $(ms "$first_running") and still at $(ms "$last_running")"
timeline+=", idle by $(ms "$idle_at"); record from $(ms "$start_us") to $(ms "$end_us"), $duration s"
# The watcher notes a change at its next poll: no earlier than the change
# and at most one poll granularity later.
G=$((POLL_GRANULARITY_MS * 1000))
((T0 <= start_us && start_us <= first_running + G)) || fail "audio start off: $timeline"
((last_running <= end_us && end_us <= idle_at + G)) || fail "audio end off: $timeline"
((duration == (end_us - start_us) / 1000000 && duration >= 3)) || fail "audio duration off: $timeline"
echo "audio: $timeline"

open_window "Editor Three" --size 600x400
wait_sql "SELECT app FROM activities_activity WHERE title = 'Editor Two'" 30 >/dev/null \
  || fail "no record for Editor Two"

kill -INT "$VK"
set +e; wait "$VK"; RC=$?; set -e
[[ $RC == 0 ]] || fail "exit code $RC after SIGINT: $(cat "$WORK/err")"
# With the program ended, no record can come any more.
[[ $(sql "SELECT count(*) FROM activities_audioactivity") == 1 ]] || fail "more than one audio record"
! grep -q " - ERROR - " "$D/logs/daemon.log" || fail "errors logged: $(grep ' - ERROR - ' "$D/logs/daemon.log")"
echo "watchers end to end: ok"

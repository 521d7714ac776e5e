#!/usr/bin/env bash
# The X11 window probe, the RECORD input listeners and the PulseAudio probe
# against a real Xvfb display with openbox and a real PulseAudio server.
#   linux_probes.sh PROBE_TOOL X_TEST_WINDOW
set -euo pipefail
PROBE=$(readlink -f "$1")
X_TEST_WINDOW=$(readlink -f "$2")
source "$(dirname "$0")/x11_rig.sh"
need_tools Xvfb openbox xdotool xdpyinfo xprop pulseaudio paplay parecord pactl sox

# ---- window probe -----------------------------------------------------------
out=$(DISPLAY= "$PROBE" window 2>&1) && fail "no display answered: $out"
[[ $out == "no X display: DISPLAY is not set" ]] || fail "no display: $out"

# The window probe's answer once the window manager has settled (it may name
# the new window a moment after activating it): true when it reads `want`
# within ten seconds.
reads() { [[ $("$PROBE" window 2>&1) == "$1" ]]; }
window_reads() { wait_until 10 reads "$1"; }

start_x
open_window "Plain title"
window_reads $'x_test_window\tPlain title' || fail "plain: $("$PROBE" window 2>&1)"
# Renamed by a tool that writes _NET_WM_NAME as STRING, not UTF8_STRING: the
# title is read from WM_NAME, which it writes too.
xdotool search --name '^Plain title$' set_window --name 'Renamed by a tool' ||
  fail "xdotool could not rename the window"
window_reads $'x_test_window\tRenamed by a tool' || fail "renamed: $("$PROBE" window 2>&1)"

# Older toolkits: WM_NAME only, as COMPOUND_TEXT, two lines; no process id.
bg "$X_TEST_WINDOW" --compound-title --no-pid --class JpApp
bring_to_front --class JpApp >/dev/null || fail "the JpApp window did not come to the front"
window_reads $'JpApp\t日本語' || fail "compound text: $("$PROBE" window 2>&1)"

open_window $'first line\nsecond line' 2>/dev/null || true
bring_to_front --name '^first line' >/dev/null || fail "the two-line window did not come to the front"
window_reads $'x_test_window\tfirst line' || fail "two lines: $("$PROBE" window 2>&1)"

# With every window closed no window is active: a clear error, not a crash.
for p in "${RIG_PIDS[@]:2}"; do kill "$p"; done
window_fails() { ! "$PROBE" window; }
wait_until 10 window_fails || fail "a window still answers: $("$PROBE" window 2>&1)"
out=$("$PROBE" window 2>&1) && fail "a window answers: $out"
[[ $out == *"active window"* ]] || fail "no active window: $out"

# ---- input listeners --------------------------------------------------------
open_window "Input"
# The listener runs until its input ends: it is stopped once the last event
# has come through, however long the machine takes to deliver them.
mkfifo "$WORK/listen.in"
"$PROBE" listen <"$WORK/listen.in" >"$WORK/events" &
LISTEN=$!
exec 7>"$WORK/listen.in"
wait_until 30 grep -q listening "$WORK/events" || fail "the listener did not start"
xdotool key a Left Up Right Down b
xdotool mousemove 100 100 mousedown 1 mousemove 160 40 mouseup 1
xdotool click 4 click 5 click 6 click 7 click 3
last_event_in() { [[ $(tail -1 "$WORK/events") == "release 160 40 3" ]]; }
wait_until 30 last_event_in || echo "the last click did not come through" >&2
exec 7>&-
wait "$LISTEN" || fail "the listener failed: $(cat "$WORK/events")"
expected="listening
key
arrow
arrow
arrow
arrow
key
press 100 100 1
release 160 40 1
scroll 0 1
scroll 0 -1
scroll -1 0
scroll 1 0
press 160 40 3
release 160 40 3
stopped"
[[ $(cat "$WORK/events") == "$expected" ]] || fail "events:
$(cat "$WORK/events")"

# ---- audio probe ------------------------------------------------------------
out=$(XDG_RUNTIME_DIR="$WORK/none" PULSE_SERVER="unix:$WORK/none/native" "$PROBE" audio)
[[ $out == "Error: "*$'\nsilent' ]] || fail "no sound server: $out"
start_pulse
[[ $("$PROBE" audio) == silent ]] || fail "idle: $("$PROBE" audio)"
# A tone longer than any wait here, stopped once it has been heard.
sox -n -r 44100 -c 2 -b 16 "$WORK/tone.wav" synth 60 sine 440 vol 0.3
bg paplay -d nullsink "$WORK/tone.wav"
PLAY=${RIG_PIDS[-1]}
wait_until 30 sink_running || fail "the tone does not play: $(sink_state)"
[[ $("$PROBE" audio) == active ]] || fail "playing: $("$PROBE" audio)"
kill "$PLAY"
wait_until 30 sink_idle || fail "the tone did not stop: $(sink_state)"
# Recording the monitor of the sink, and nothing playing.
bg parecord -d nullsink.monitor "$WORK/monitor.wav"
monitor_recorded() { pactl list short sources | grep -q $'^[0-9]*\tnullsink.monitor\t.*RUNNING$'; }
wait_until 30 monitor_recorded || fail "the monitor is not recorded: $(pactl list short sources)"
sink_idle || fail "the sink plays again: $(sink_state)"
[[ $("$PROBE" audio) == silent ]] || fail "recording a monitor counted: $("$PROBE" audio)"
echo "linux probes: ok"

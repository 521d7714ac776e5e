#!/usr/bin/env bash
# A day of use, compressed: the real program with both watchers on an Xvfb
# desktop (openbox) and a PulseAudio null sink, used for a while and
# mistreated on a timetable, then checked.
#
#   bench/run_soak_bench.sh (--hours N | --minutes M) [--scale K] [--seed S]
#                           [--desktop x11|sway] [--x-test-window PATH]
#
# --desktop sway runs it on sway's headless backend instead, with foot
# windows focused by swaymsg (no key presses: the window changes keep the
# idle count from running out).
#
# Throughout the run: a window switch every 2.5 to 6 s among five test
# windows (xdotool, a key press after each), a tone of 2 to 6 s played into
# the null sink now and then, and these timed events, at the real pacing with
# --hours:
#   every minute      the dashboard's calls for today (working_time_chart,
#                     total_event_time_by_hour, merged_event, paginated_event,
#                     total_event_time_for_periodical, time_period), then a
#                     look at the program's VmRSS
#   every 10 minutes  time_period over the last year
#   every 20 minutes  kill -9 and a restart
#   every 10 minutes  SIGSTOP for 3 to 6 s, then SIGCONT (after the year list)
#   about every 2.5 minutes  an audio burst
# --minutes M divides those intervals by K (--scale, default 13.33 so that
# --minutes 5 kills every 90 s, lists a year and stalls every 45 s
# and calls the dashboard every 4.5 s); switches, stalls and tones keep their
# real lengths. --hours N uses scale 1 unless --scale says otherwise.
#
# Checks at the end (PASS, else FAIL and exit code 1):
#   - every window switch the program could see shows up: a switch counts
#     when the program was running its watchers from 1 s before it until 3 s
#     after the next switch (the record of a window is written when the next
#     one comes to the front, so a kill -9 or the start-up between the two
#     loses it) and was not stopped from 1 s before it until 3 s after the
#     window was in front. Such a switch needs a window record with its title
#     that starts within that span and lasts until at least 2 s before the
#     next switch. Switches made, checked, found and excused by kills and by
#     stalls are printed; at least a third must be checked.
#   - nothing is lost: every record the API answered (time_period lists) is
#     in the database at the end, and the day's list after each restart holds
#     every record of the one before the kill; PRAGMA integrity_check is ok.
#   - the program's VmRSS at the end (median of the last three looks) is at
#     most 5 MiB above that of the first hour (--minutes: the first fifth).
#   - every request answered 200, every event happened, and the program
#     exits 0 on SIGINT at the end.
# Printed: the counts, records stored, kills and stalls, VmRSS first, last
# and max, and p50/p99 of each dashboard call.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
bench_init run_soak_bench
hours='' minutes='' scale='' seed=1 desktop=x11
x_test_window=$build/tests/probes/x_test_window
bench_args hours: minutes: scale: seed: desktop: x-test-window: -- "$@"
if [[ -n $hours ]]; then
  seconds=$(python3 -c "print(float('$hours') * 3600)")
  scale=${scale:-1}
  pacing=(--hours)
elif [[ -n $minutes ]]; then
  seconds=$(python3 -c "print(float('$minutes') * 60)")
  scale=${scale:-13.333}
  pacing=()
else
  die "give --hours N or --minutes M (--help says more)"
fi
bench_need_server

windows=()
case $desktop in
  x11)
    [[ -x $x_test_window ]] || die "$x_test_window not found (cmake --build $build --target x_test_window)"
    # Xvfb, openbox and a PulseAudio server, stopped on exit.
    source "$repo/tests/e2e/x11_rig.sh"
    need_tools Xvfb openbox xdotool xdpyinfo xprop xwininfo pulseaudio paplay pactl sox curl python3
    X_TEST_WINDOW=$x_test_window
    bench_scratch vk-soak
    bench_on_exit() { rig_cleanup; }
    start_x
    start_pulse
    for name in Mail Editor Terminal Browser Chat; do
      open_window "Soak $name" --size 320x200
      windows+=(--window "Soak $name=$(xdotool search --name "^Soak $name\$" | head -1)")
    done
    ;;
  sway)
    source "$repo/tests/e2e/wayland_rig.sh"
    need_compositor sway
    need_tools pulseaudio paplay pactl sox curl python3
    bench_scratch vk-soak
    bench_on_exit() { rig_cleanup; }
    unset DISPLAY
    start_compositor sway
    start_pulse
    for name in Mail Editor Terminal Browser Chat; do
      app_id=soak-${name,,}
      bg "${AS[@]}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" foot --app-id "$app_id" --title "Soak $name" \
        sleep infinity >"$WAY/foot-$app_id.log" 2>&1
      wait_until 30 has_window "$app_id" || die "the $app_id window did not open"
      windows+=(--window "Soak $name=$app_id")
    done
    windows+=(--desktop sway --sway-prefix
      "$(python3 -c 'import json, sys; print(json.dumps(sys.argv[1:]))' "${AS[@]}" "SWAYSOCK=$SWAYSOCK")")
    ;;
  *) die "--desktop is x11 or sway" ;;
esac
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '{"port": %d}' "$port" >"$app_dir/my_app_config.json"

set +e
python3 "$repo/bench/soak/driver.py" --bin "$server_bin" --resources "$build/resources" \
  --home "$home" --scratch "$scratch" --seconds "$seconds" --scale "$scale" --seed "$seed" \
  "${pacing[@]}" "${windows[@]}"
rc=$?
set -e
if ((rc != 0 && rc != 1)); then
  echo "== last lines of the program's log" >&2
  tail -20 "$app_dir/logs/daemon.log" >&2 || true
fi
exit "$rc"

#!/usr/bin/env bash
# CPU time and memory of `ve-karo --headless` with both watchers running
# (window polls every 1 s, audio polls every 0.2 s) on an Xvfb desktop with
# openbox and a PulseAudio null sink, nothing else happening.
#
#   bench/run_watch_bench.sh [--seconds N]
#
# Needs ve-karo and tests/probes/x_test_window built in $VK_BUILD (default
# build/). Goal: on average under 0.2% of one core, and no growth of the
# resident memory over the run.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
bench_init run_watch_bench
build=$(readlink -f "$build")
seconds=60
bench_args seconds: -- "$@"
BIN=$build/ve-karo
X_TEST_WINDOW=$build/tests/probes/x_test_window
[[ -x $BIN && -x $X_TEST_WINDOW ]] || die "build ve-karo and x_test_window in $build first"

source "$repo/tests/e2e/x11_rig.sh"
need_tools Xvfb openbox xdotool xdpyinfo xprop pulseaudio python3
start_x
start_pulse
open_window "Benchmark window"

export HOME="$WORK/home"
D="$HOME/.ve-karo"
mkdir -p "$D" "$WORK/cwd"
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf '{"port": %s}' "$PORT" >"$D/my_app_config.json"
cd "$WORK/cwd"
bg "$BIN" --headless >"$WORK/out" 2>"$WORK/err"
VK=${RIG_PIDS[-1]}
for _ in $(seq 200); do
  grep -q "FILE_ROTATE= None" "$D/logs/daemon.log" 2>/dev/null && break
  sleep 0.1
done
grep -q "FILE_ROTATE= None" "$D/logs/daemon.log" || fail "the watchers did not start: $(cat "$WORK/err")"
grep -q "no usable audio settings" "$D/logs/daemon.log" && fail "the audio watcher ended"
sleep 3  # past the listeners' start
# Warm-up: one window switch, so that the first delivery (the HTTP client's
# and the server's one-time set-up) happens before the measurement.
open_window "Benchmark window 2"
sleep 2
xdotool search --name '^Benchmark window$' windowactivate --sync >/dev/null 2>&1
sleep 2

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$VK/stat"; }
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$VK/status"; }
threads() { awk '/^Threads:/ {print $2}' "/proc/$VK/status"; }

echo "== ve-karo --headless, both watchers, ${seconds} s (pid $VK, $(threads) threads)"
wc -l <"$D/logs/daemon.log" >"$WORK/log-lines"
cpu0=$(cpu); rss0=$(rss); t0=$(date +%s.%N)
samples="$rss0"
step=$((seconds / 6)); ((step > 0)) || step=1
for ((i = step; i <= seconds; i += step)); do
  sleep "$step"
  samples+=" $(rss)"
done
cpu1=$(cpu); rss1=$(rss); t1=$(date +%s.%N)

python3 - "$cpu0" "$cpu1" "$ticks" "$t0" "$t1" "$rss0" "$rss1" "$samples" <<'PY'
import sys
cpu0, cpu1, ticks = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
t0, t1 = float(sys.argv[4]), float(sys.argv[5])
rss0, rss1 = int(sys.argv[6]), int(sys.argv[7])
samples = sys.argv[8].split()
wall = t1 - t0
used = (cpu1 - cpu0) / ticks
share = 100.0 * used / wall
print(f"wall time      {wall:8.1f} s")
print(f"CPU time       {used:8.2f} s  ({share:.3f}% of one core; goal < 0.2%)")
print(f"RSS start/end  {rss0} kB / {rss1} kB  (growth {rss1 - rss0:+d} kB)")
print(f"RSS samples    {' '.join(samples)} kB")
print("verdict        " + ("ok" if share < 0.2 and rss1 <= rss0 + 64 else "OVER GOAL"))
PY
lines0=$(cat "$WORK/log-lines")
echo "-- daemon.log lines written during the measurement:"
tail -n +"$((lines0 + 1))" "$D/logs/daemon.log" | cut -c1-160
echo "-- standard output of the program:"
cut -c1-160 "$WORK/out"

#!/usr/bin/env bash
# Measures the server's memory on a year of synthetic history: its resident
# size (VmRSS) idle after start, and the peak and settled size around year
# lists, each list repeated; then prints the figures against the targets.
#
#   bench/run_memory_bench.sh [--reps N] [--regen] [--no-x]
#
# Idle is measured with --no-watchers and, when Xvfb is installed (or a
# DISPLAY is set), again with the watchers running on that display; --no-x
# skips the second. Peaks come from VmHWM, reset before each request (and
# from VmRSS sampled every 5 ms where the reset is refused). Needs build/ve-karo
# and gen_history (VK_BUILD names another build folder); the history file is
# shared with run_bench.sh.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
bench_init run_memory_bench
reps=5
regen=0
no_x=0
bench_args reps: regen no-x -- "$@"
bench_need_tools curl python3
bench_need_server

bench_history "$build" "$regen"
bench_scratch vk-memory-bench
results=$scratch/results.txt
: >"$results"

xvfb_pid=
bench_on_exit() {
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}

# measure MODE: MODE "idle" samples the idle size only; "lists" also runs the
# year lists. Appends "key value" lines to $results.
measure() {
  BENCH_LIB=$bench_lib DB=$db PORT=$port SERVER_PID=$server_pid REPS=$reps MODE=$1 LABEL=$2 \
    python3 - >>"$results" <<'PY'
import os, subprocess, sys, threading, time
from urllib.parse import quote

port, pid, reps = os.environ["PORT"], os.environ["SERVER_PID"], int(os.environ["REPS"])
mode, label = os.environ["MODE"], os.environ["LABEL"]

def status_kb(field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"{field} not in /proc/{pid}/status")

def settled_kb(timeout=10.0):
    """VmRSS once it has kept within 256 KiB for a second (or after timeout)."""
    start = time.monotonic()
    window = []
    while True:
        window.append((time.monotonic(), status_kb("VmRSS")))
        window = [(t, v) for t, v in window if t >= window[-1][0] - 1.0]
        steady = window[-1][0] - window[0][0] >= 0.9
        if steady and max(v for _, v in window) - min(v for _, v in window) <= 256:
            return window[-1][1]
        if time.monotonic() - start > timeout:
            return window[-1][1]
        time.sleep(0.05)

def reset_hwm():
    try:
        with open(f"/proc/{pid}/clear_refs", "w") as f:
            f.write("5")
        return True
    except OSError:
        return False

idle = settled_kb()
print(f"{label}.idle {idle}")
if mode == "idle":
    sys.exit(0)

year = f"start={quote('2025-11-30 00:00:00.000000', safe='')}&end={quote('2026-11-30 23:59:59.999999', safe='')}"
sys.path.insert(0, os.environ["BENCH_LIB"])
from perspective import add_perspective
p_id = add_perspective(os.environ["DB"])
LISTS = [
    ("time_period_year", f"/api/Activity/time_period/?{year}"),
    ("all_records", "/api/Activity/"),
    ("merged_event_year", f"/api/Activity/merged_event/?{year}&show_policy=3"),
    ("categorized_year", f"/api/Activity/categorized_event/?{year}&show_policy=3&p_id={p_id}"),
]
for name, path in LISTS:
    for rep in range(reps):
        before = settled_kb()
        can_reset = reset_hwm()
        peak = [status_kb("VmRSS")]
        done = threading.Event()
        def sample():
            while not done.is_set():
                peak[0] = max(peak[0], status_kb("VmRSS"))
                time.sleep(0.005)
        t = threading.Thread(target=sample)
        t.start()
        t0 = time.perf_counter()
        p = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code} %{size_download}",
                            "--max-time", "600", f"http://127.0.0.1:{port}{path}"],
                           capture_output=True, text=True)
        secs = time.perf_counter() - t0
        done.set()
        t.join()
        code, size = p.stdout.split() if p.returncode == 0 else ("000", "0")
        if can_reset:
            peak[0] = max(peak[0], status_kb("VmHWM"))
        after = settled_kb()
        print(f"{label}.{name}.{rep} {before} {peak[0]} {after} {code} {size} {secs:.3f}")
PY
}

echo "== without watchers"
bench_serve_history
measure lists no_watchers
bench_stop_server

with_x=0
if ((!no_x)); then
  display=${DISPLAY:-}
  if [[ -z $display ]] && command -v Xvfb >/dev/null; then
    exec 9>"$scratch/display"
    Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [[ -s $scratch/display ]] && break
      sleep 0.1
    done
    [[ -s $scratch/display ]] || die "Xvfb did not start (see $scratch/xvfb.log)"
    display=:$(head -n1 "$scratch/display")
  fi
  if [[ -n $display ]]; then
    echo "== with watchers on display $display"
    with_x=1
    rm -rf "$app_dir/logs"
    export DISPLAY=$display
    bench_watchers=1
    bench_serve_history
    # The watchers start 5 s after the server; the window watcher logs its settings.
    for _ in $(seq 300); do
      grep -qs 'poll_time=' "$app_dir/logs/daemon.log" && break
      sleep 0.1
    done
    grep -qs 'poll_time=' "$app_dir/logs/daemon.log" || die "the window watcher did not start"
    measure lists watchers
    bench_stop_server
  fi
fi

REPS=$reps WITH_X=$with_x python3 - "$results" <<'PY'
import sys, os
from collections import defaultdict

IDLE_MAX, ADDED_MAX = 40, 64  # MiB
reps, with_x = int(os.environ["REPS"]), os.environ["WITH_X"] == "1"
idle, runs = {}, defaultdict(list)
for line in open(sys.argv[1]):
    key, *vals = line.split()
    parts = key.split(".")
    if parts[1] == "idle":
        idle[parts[0]] = int(vals[0]) / 1024
    else:
        before, peak, after = (int(v) / 1024 for v in vals[:3])
        runs[(parts[0], parts[1])].append((before, peak, after, vals[3], int(vals[4]), float(vals[5])))

mib = lambda v: f"{v:8.1f}"
ok = True
print()
print("server resident size (VmRSS), MiB; a year of synthetic history")
for setting in ("no_watchers", "watchers"):
    if setting in idle:
        met = idle[setting] <= IDLE_MAX
        ok &= met
        print(f"idle after start, {setting.replace('_', ' '):<12} {mib(idle[setting])}   "
              f"target <= {IDLE_MAX} -> {'met' if met else 'NOT met'}")
if not with_x:
    print("idle with watchers: not measured (no X display; Xvfb not installed or --no-x)")
print()
head = (f"{'list':<20} {'setting':<12} {'rep':>3} {'before':>8} {'peak':>8} {'settled':>8} "
        f"{'peak+':>7} {'settled+':>8} {'MB sent':>8} {'s':>6}")
print(head)
print("-" * len(head))
for (setting, name), rows in runs.items():
    base = idle[setting]
    for i, (before, peak, after, code, size, secs) in enumerate(rows):
        flag = "" if code == "200" else f"  HTTP {code}"
        ok &= code == "200"
        print(f"{name:<20} {setting:<12} {i + 1:>3} {mib(before)} {mib(peak)} {mib(after)} "
              f"{peak - base:7.1f} {after - base:8.1f} {size / 1e6:8.1f} {secs:6.2f}{flag}")
print()
print(f"peak+ and settled+: above the idle size of the same server; target: a year list adds "
      f"at most {ADDED_MAX} MiB")
for (setting, name), rows in runs.items():
    base = idle[setting]
    worst_peak = max(r[1] for r in rows) - base
    worst_after = max(r[2] for r in rows) - base
    met = worst_peak <= ADDED_MAX
    ok &= met
    print(f"{name:<20} {setting:<12} worst peak +{worst_peak:.1f} MiB, worst settled "
          f"+{worst_after:.1f} MiB over {len(rows)} requests -> {'met' if met else 'NOT met'}")
sys.exit(0 if ok else 1)
PY

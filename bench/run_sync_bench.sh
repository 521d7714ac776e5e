#!/usr/bin/env bash
# The cost of a commit that reaches the disk: single-row write transactions,
# as a record post makes, on a database in write-ahead-log mode with
# synchronous FULL and NORMAL, in interleaved rounds of 30 (paired, so that
# a busy machine weighs on both alike). Prints p50, p99 and max per mode.
#
#   bench/run_sync_bench.sh [--rounds N]    (default 20)
set -euo pipefail
rounds=20
[[ ${1:-} == --rounds ]] && rounds=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir/sync.sqlite3" "$rounds" <<'PY'
import sqlite3, sys, time
path, rounds = sys.argv[1], int(sys.argv[2])
db = sqlite3.connect(path, isolation_level=None)
db.execute("PRAGMA journal_mode=WAL")
db.execute("CREATE TABLE a (id INTEGER PRIMARY KEY, start_time TEXT UNIQUE, title TEXT)")
res = {"FULL": [], "NORMAL": []}
n = 0
for r in range(rounds):
    for mode in ("FULL", "NORMAL") if r % 2 == 0 else ("NORMAL", "FULL"):
        db.execute(f"PRAGMA synchronous={mode}")
        for _ in range(30):
            n += 1
            t = time.perf_counter()
            db.execute("BEGIN IMMEDIATE")
            db.execute("INSERT INTO a (start_time, title) VALUES (?, ?)", (f"t{n}", "x" * 80))
            db.execute("COMMIT")
            res[mode].append((time.perf_counter() - t) * 1000)
for mode, v in res.items():
    v.sort()
    print(f"{mode:6s} commits {len(v)}  p50 {v[len(v) // 2]:.2f} ms  p99 {v[int(len(v) * 0.99)]:.2f} ms"
          f"  max {v[-1]:.2f} ms")
PY

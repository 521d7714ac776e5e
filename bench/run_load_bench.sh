#!/usr/bin/env bash
# Times what the watchers feel while the dashboard is busy: the latency of a
# small record post (POST /api/Activity/) alone, then while a year's list
# (time_period), a year's categorisation (sort_out_by_categories) and a
# predictor training run in loops beside it; then 16 clients at once for
# ~20 s, counting the connections the kernel's listen queue had no room for
# (TcpExt ListenOverflows, machine-wide, read before and after); then record
# posts beside N connections (1,000 by default) that send their headers a
# byte every two seconds, and the time to refuse a body of 150,000 keys with a record post
# sent beside it.
#
#   bench/run_load_bench.sh [--seconds N] [--tricklers N] [--regen]
#
# Needs build/ve-karo and gen_history built beforehand (VK_BUILD names another
# build folder); reuses the year of history of run_bench.sh. Goal: record
# posts answered within 50 ms at the 99th percentile under the analyses.
# Heavy: run it alone on the machine.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
bench_init run_load_bench
seconds=30
tricklers=1000
regen=0
bench_args seconds: tricklers: regen -- "$@"
bench_need_tools curl python3
bench_need_server

bench_history "$build" "$regen"
bench_scratch vk-load-bench
bench_serve_history

set +e
SERVER_PID=$server_pid PORT=$port DB=$db SECONDS_UNDER_LOAD=$seconds TRICKLERS=$tricklers python3 - <<'PY'
import http.client, json, os, random, signal, sqlite3, statistics, sys, threading, time
from urllib.parse import quote

signal.signal(signal.SIGINT, lambda *_: sys.exit(130))
port, db = int(os.environ["PORT"]), os.environ["DB"]
under_load_s = float(os.environ["SECONDS_UNDER_LOAD"])
GOAL_P99_MS = 50.0
YEAR = ("2025-11-30 00:00:00.000000", "2026-11-30 23:59:59.999999")
MONTH = ("2026-06-01 00:00:00.000000", "2026-06-30 23:59:59.999999")
DAY = ("2026-06-10 00:00:00.000000", "2026-06-10 23:59:59.999999")

def rng_q(r):
    return f"start={quote(r[0], safe='')}&end={quote(r[1], safe='')}"

def request(method, path, body=None, timeout=900):
    """(status, seconds, body length) of one exchange on a connection of its own."""
    t0 = time.perf_counter()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        headers = {"Content-Type": "application/json"} if body is not None else {}
        c.request(method, path, body=body, headers=headers)
        r = c.getresponse()
        n = len(r.read())
        return r.status, time.perf_counter() - t0, n
    finally:
        c.close()

post_n = 0
post_lock = threading.Lock()
def post_record():
    """One small record, as a watcher posts it; its latency in ms and status."""
    global post_n
    with post_lock:
        post_n += 1
        n = post_n
    t = 1798761600 + n  # 2027-01-01, after the whole history
    stamp = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(t)) + ".000000+0000"
    body = json.dumps({"start_time": stamp, "duration": 1, "distance_x": 3.0, "distance_y": 1.0,
                       "strokes": 2, "scrolls": 0, "app": "editor", "title": f"bench record {n}"})
    status, secs, _ = request("POST", "/api/Activity/", body)
    return secs * 1000, status

def pct(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100 * (len(v) - 1))))]

def listen_overflows():
    with open("/proc/net/netstat") as f:
        lines = f.read().splitlines()
    for names, values in zip(lines[::2], lines[1::2]):
        if names.startswith("TcpExt:"):
            return int(dict(zip(names.split()[1:], values.split()[1:]))["ListenOverflows"])
    return None

# ---- a perspective to categorise and train on --------------------------------
def add_perspective():
    con = sqlite3.connect(db, timeout=30)
    cur = con.cursor()
    cur.execute("INSERT INTO activities_perspective (name, color, use_def_color, categorize_model, "
                "\"index\") VALUES ('load bench', '#123456', 1, NULL, 9)")
    pid = cur.lastrowid
    cats = []
    for i in range(12):
        cur.execute("INSERT INTO activities_category (name, color, perspective_id, \"index\") "
                    "VALUES (?, '#804020', ?, ?)", (f"分類{i:02d}", pid, i))
        cats.append(cur.lastrowid)
    pairs = [tuple(r) for r in cur.execute(
        "SELECT DISTINCT app, title FROM activities_activity WHERE title <> 'blank'")]
    random.Random(7).shuffle(pairs)
    cur.executemany("INSERT INTO activities_categorizedactivity (app, title, category_id) "
                    "VALUES (?, ?, ?)", [(a, t, cats[i % 12]) for i, (a, t) in enumerate(pairs[:400])])
    cur.executemany("INSERT INTO activities_categorizedkeyword (word, positive, category_id) "
                    "VALUES (?, 1, ?)", [(w, cats[i % 12]) for i, w in
                                         enumerate(["会議", "資料", "Excel", "Chrome", "報告", "設計"])])
    con.commit()
    con.close()
    return pid

pid = add_perspective()
ok = True
def fail(msg):
    global ok
    ok = False
    print(f"run_load_bench: {msg}", file=sys.stderr)

# ---- 1. record posts alone ------------------------------------------------------
for _ in range(20):
    post_record()  # warm-up
alone = []
for _ in range(300):
    ms, status = post_record()
    if status != 201:
        fail(f"a record post answered {status}")
    alone.append(ms)

# ---- 2. record posts beside the analyses ----------------------------------------
stop = threading.Event()
loops = {"year list": [], "year categorisation": [], "training": []}
loop_errors = []
def loop(name, method, path, pause=0.0):
    while not stop.is_set():
        status, secs, _ = request(method, path)
        if status not in (200, 201):
            loop_errors.append(f"{name}: {status}")
        loops[name].append(secs)
        time.sleep(pause)

threads = [
    threading.Thread(target=loop, args=("year list", "GET",
                                        f"/api/Activity/time_period/?{rng_q(YEAR)}")),
    threading.Thread(target=loop, args=("year categorisation", "GET",
                                        f"/api/Activity/sort_out_by_categories/?{rng_q(YEAR)}"
                                        f"&show_policy=3&p_id={pid}")),
    threading.Thread(target=loop, args=("training", "POST",
                                        f"/api/AI/create_activity_predictor/?p_id={pid}&"
                                        f"{rng_q(MONTH)}", 1.1)),  # names are per second
]
for t in threads:
    t.start()
time.sleep(1.0)  # let all three get under way
loaded = []
end = time.monotonic() + under_load_s
while time.monotonic() < end:
    ms, status = post_record()
    if status != 201:
        fail(f"a record post under load answered {status}")
    loaded.append(ms)
    time.sleep(0.05)  # about the pace of a watcher's queue at its busiest
stop.set()
for t in threads:
    t.join()
for e in loop_errors[:5]:
    fail(f"analysis loop: {e}")

# ---- 3. sixteen clients at once -------------------------------------------------
CLIENTS = 16
BURST_S = 20.0
before = listen_overflows()
counts = {"requests": 0, "errors": 0}
lat16 = []
lat16_posts = []
lock16 = threading.Lock()
def client(i):
    end = time.monotonic() + BURST_S
    while time.monotonic() < end:
        try:
            if i % 4 == 0:
                ms, status = post_record()
                secs = ms / 1000
            else:
                status, secs, _ = request("GET", f"/api/Activity/time_period/?{rng_q(DAY)}", timeout=60)
            good = status in (200, 201)
        except OSError:
            good, secs = False, 0.0
        with lock16:
            counts["requests"] += 1
            counts["errors"] += 0 if good else 1
            lat16.append(secs * 1000)
            if i % 4 == 0 and good:
                lat16_posts.append(secs * 1000)
burst = [threading.Thread(target=client, args=(i,)) for i in range(CLIENTS)]
t0 = time.monotonic()
for t in burst:
    t.start()
for t in burst:
    t.join()
elapsed = time.monotonic() - t0
after = listen_overflows()

# ---- 4. record posts beside trickling connections ---------------------------
import socket
TRICKLERS = int(os.environ["TRICKLERS"])
trickle_stop = threading.Event()
def trickler():
    """A client that sends its request's headers a byte every two seconds."""
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
    except OSError:
        return
    text = b"GET /api/ HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"a" * 200
    for ch in text:
        if trickle_stop.wait(2.0):
            break
        try:
            s.send(bytes([ch]))
        except OSError:
            break
    s.close()
threading.stack_size(256 * 1024)
tricklers = [threading.Thread(target=trickler, daemon=True) for _ in range(TRICKLERS)]
for t in tricklers:
    t.start()
time.sleep(2.5)  # every trickler connected and under way
open_fds = len(os.listdir(f"/proc/{os.environ['SERVER_PID']}/fd"))
trickled = []
trickle_failed = 0
end = time.monotonic() + min(under_load_s, 20.0)
while time.monotonic() < end:
    try:
        ms, status = post_record()
        if status == 201:
            trickled.append(ms)
        else:
            trickle_failed += 1
    except OSError:
        trickle_failed += 1
    time.sleep(0.05)
trickle_stop.set()
if trickle_failed:
    fail(f"{trickle_failed} record posts failed beside the trickling connections")

# ---- 5. a body of 150,000 keys ---------------------------------------------------
keys_body = "{" + ",".join(f'"k{i}":{i}' for i in range(150000)) + "}"
beside = []
def post_beside():
    time.sleep(0.05)
    beside.append(post_record())
side = threading.Thread(target=post_beside)
side.start()
status, refuse_s, _ = request("POST", "/api/Activity/", keys_body)
side.join()
if status != 400:
    fail(f"the 150,000-key body answered {status}, not 400")
if not beside or beside[0][1] != 201:
    fail("the record post beside the 150,000-key body failed")

# ---- report ------------------------------------------------------------------------
print()
print("record post latency (POST /api/Activity/, one small record, new connection each)")
head = f"{'situation':<44} {'posts':>6} {'p50 ms':>8} {'p99 ms':>8} {'max ms':>8}"
print(head)
print("-" * len(head))
for label, v in (("alone", alone), ("beside year list + categorisation + training", loaded)):
    print(f"{label:<44} {len(v):>6} {pct(v, 50):>8.1f} {pct(v, 99):>8.1f} {max(v):>8.1f}")
p99 = pct(loaded, 99)
print(f"ratio under load / alone: p50 {pct(loaded, 50) / pct(alone, 50):.2f}x, "
      f"p99 {p99 / pct(alone, 99):.2f}x")
print(f"goal: p99 under load <= {GOAL_P99_MS:.0f} ms: {p99:.1f} ms -> "
      f"{'met' if p99 <= GOAL_P99_MS else 'NOT met'}")
print()
print("analyses running beside the posts (count finished, median s)")
for name, v in loops.items():
    print(f"  {name:<22} {len(v):>4} done, median {statistics.median(v) if v else float('nan'):.2f} s")
print()
print(f"{CLIENTS} clients for {elapsed:.1f} s: {counts['requests']} requests "
      f"({counts['requests'] / elapsed:.0f}/s), {counts['errors']} failed, "
      f"p50 {pct(lat16, 50):.1f} ms, p99 {pct(lat16, 99):.1f} ms")
print(f"  record posts among them: {len(lat16_posts)}, p50 {pct(lat16_posts, 50):.1f} ms, "
      f"p99 {pct(lat16_posts, 99):.1f} ms")
print(f"record posts beside {TRICKLERS} trickling connections ({open_fds} descriptors open in "
      f"the server): {len(trickled)} posts, "
      f"p50 {pct(trickled, 50):.1f} ms, p99 {pct(trickled, 99):.1f} ms, {trickle_failed} failed")
print(f"a body of 150,000 keys ({len(keys_body) / 1e6:.1f} MB): answered {status} in "
      f"{refuse_s:.3f} s; a record post sent beside it took {beside[0][0] if beside else float('nan'):.1f} ms")
if before is None or after is None:
    print("listen queue overflows: not readable from /proc/net/netstat")
else:
    print(f"listen queue overflows (TcpExt ListenOverflows, whole machine): {after - before}")
sys.exit(0 if ok else 1)
PY
rc=$?
set -e
echo "== stopping ve-karo"
exit "$rc"

#!/usr/bin/env bash
# Times the server's range endpoints against the floor of `sqlite3`
# selecting the same rows from the same file.
#
#   bench/run_bench.sh [--reps N] [--regen]
#
# Needs build/ve-karo and gen_history built beforehand (VK_BUILD names another
# build folder). The history file is generated once into $VK_BUILD/bench-data
# and reused until the template or gen_history changes; --regen writes it anew.
# Each run works on a copy of it in a scratch folder, removed on exit together
# with the scratch home.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
bench_init run_bench
reps=5
regen=0
bench_args reps: regen -- "$@"
bench_need_tools sqlite3 curl python3
bench_need_server

# ---- the history file, a scratch home and the server on a copy of it ---------
bench_history "$build" "$regen"
bench_scratch vk-bench
bench_serve_history

# ---- measurements -------------------------------------------------------------
set +e
BENCH_LIB=$bench_lib PORT=$port DB=$db REPS=$reps SERVER_PID=$server_pid SCRATCH=$scratch python3 - <<'PY'
import json, os, signal, statistics, subprocess, sys, time
from datetime import datetime, timedelta
from urllib.parse import quote

signal.signal(signal.SIGINT, lambda *_: sys.exit(130))  # no traceback on Ctrl-C
port, db, reps = os.environ["PORT"], os.environ["DB"], int(os.environ["REPS"])
pid, scratch = os.environ["SERVER_PID"], os.environ["SCRATCH"]
base = f"http://127.0.0.1:{port}/api/Activity"
PAGE_SIZE = 1000
FIELDS = {"start_time", "duration", "distance_x", "distance_y", "strokes", "scrolls", "app", "title"}

# (label, first and last wall-clock instant in Asia/Tokyo, both included)
RANGES = [
    ("day 2026-06-10", "2026-06-10 00:00:00.000000", "2026-06-10 23:59:59.999999"),
    ("month 2026-06", "2026-06-01 00:00:00.000000", "2026-06-30 23:59:59.999999"),
    ("year to 2026-11-30", "2025-11-30 00:00:00.000000", "2026-11-30 23:59:59.999999"),
]

def stored_utc(local):
    """The stored (UTC) form of a Tokyo wall-clock query time; Tokyo is UTC+9 all year."""
    t = datetime.strptime(local, "%Y-%m-%d %H:%M:%S.%f") - timedelta(hours=9)
    s = t.strftime("%Y-%m-%d %H:%M:%S")
    return s + (f".{t.microsecond:06d}" if t.microsecond else "")

def sql_for(lo, hi):
    return ("SELECT start_time, duration, distance_x, distance_y, strokes, scrolls, app, title "
            f"FROM activities_activity WHERE start_time BETWEEN '{stored_utc(lo)}' AND "
            f"'{stored_utc(hi)}' AND title <> 'blank' ORDER BY start_time")

def sqlite_once(sql, capture=False):
    t0 = time.perf_counter()
    p = subprocess.run(["sqlite3", "-json", db, sql], check=True,
                       stdout=subprocess.PIPE if capture else subprocess.DEVNULL)
    return time.perf_counter() - t0, p.stdout

def curl_once(url, out="/dev/null"):
    p = subprocess.run(["curl", "-s", "-o", out, "-w", "%{http_code} %{time_total}",
                        "--max-time", "600", url], capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError(f"curl failed (exit {p.returncode}) for {url}")
    code, secs = p.stdout.split()
    return int(code), float(secs)

def fail(msg):
    print(f"run_bench: {msg}", file=sys.stderr)

def records_of(envelope):
    """The record list of a paged answer: a bare array, or the array member of an object."""
    if isinstance(envelope, list):
        return envelope
    if isinstance(envelope, dict):
        for key in ("results", "data", "items", "records", "activities"):
            if isinstance(envelope.get(key), list):
                return envelope[key]
        lists = [v for v in envelope.values() if isinstance(v, list)]
        if len(lists) == 1:
            return lists[0]
    raise ValueError("no record array found in the paged answer")

def vm_hwm_kb():
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0

def iso(stored):
    """What the record form of a stored time must read."""
    fmt = "%Y-%m-%d %H:%M:%S.%f" if "." in stored else "%Y-%m-%d %H:%M:%S"
    t = datetime.strptime(stored, fmt) + timedelta(hours=9)
    s = t.strftime("%Y-%m-%dT%H:%M:%S")
    return s + (f".{t.microsecond:06d}" if t.microsecond else "") + "+09:00"

ok = True
rows_out = []
hwm_start = vm_hwm_kb()
body = os.path.join(scratch, "body.json")
for label, lo, hi in RANGES:
    q = f"start={quote(lo, safe='')}&end={quote(hi, safe='')}"
    urls = {"tp": f"{base}/time_period/?{q}",
            "pg": f"{base}/paginated_event/?{q}&page=1&page_size={PAGE_SIZE}"}
    sql = sql_for(lo, hi)

    # One untimed round to check the answers (and warm the page cache).
    _, out = sqlite_once(sql, capture=True)
    floor = json.loads(out) if out.strip() else []
    n = len(floor)
    usable = {}
    for key, url in urls.items():
        code, _ = curl_once(url, body)
        name = "time_period" if key == "tp" else "paginated_event"
        if code != 200:
            with open(body, "rb") as f:
                text = f.read(300).decode("utf-8", "replace")
            fail(f"{label}: GET /api/Activity/{name}/ answered {code}: {text}")
            ok = False
            continue
        with open(body, "rb") as f:
            answer = json.load(f)
        try:
            recs = answer if key == "tp" else records_of(answer)
            if not isinstance(recs, list):
                raise ValueError("the answer is not a JSON array")
        except ValueError as e:
            fail(f"{label}: {name}: {e}")
            ok = False
            continue
        want = n if key == "tp" else min(n, PAGE_SIZE)
        if len(recs) != want:
            fail(f"{label}: {name} answered {len(recs)} records, sqlite3 selected {want}")
            ok = False
        elif recs:
            # Spot checks: the members, the order and the first and last record.
            if set(recs[0]) != FIELDS:
                fail(f"{label}: {name} record members {sorted(recs[0])}, expected {sorted(FIELDS)}")
                ok = False
            if recs[0].get("start_time") != iso(floor[0]["start_time"]) or \
               recs[-1].get("start_time") != iso(floor[len(recs) - 1]["start_time"]):
                fail(f"{label}: {name} first/last start_time {recs[0].get('start_time')} / "
                     f"{recs[-1].get('start_time')}, expected {iso(floor[0]['start_time'])} / "
                     f"{iso(floor[len(recs) - 1]['start_time'])}")
                ok = False
        usable[key] = url
        del answer, recs
    del floor, out

    times = {"sq": [], "tp": [], "pg": []}
    for _ in range(reps):  # interleaved, so that drift touches all three alike
        times["sq"].append(sqlite_once(sql)[0])
        for key, url in usable.items():
            code, secs = curl_once(url)
            if code != 200:
                fail(f"{label}: {url} answered {code} on a timed request")
                ok = False
            times[key].append(secs)
    med = {k: statistics.median(v) if v else None for k, v in times.items()}
    rows_out.append((label, n, med))
hwm_year = vm_hwm_kb()

# ---- combined activity: window and audio rows read together ------------------
def audio_sql(lo, hi):
    return ("SELECT start_time, duration, selected, show_policy, start_app, start_title, "
            "longest_app, longest_title, another_app, another_title FROM activities_audioactivity "
            f"WHERE start_time BETWEEN '{stored_utc(lo)}' AND '{stored_utc(hi)}' ORDER BY start_time")

def sqlite_floor(sql, json_mode):
    args = ["sqlite3"] + (["-json"] if json_mode else []) + [db, sql]
    t0 = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - t0

month_lo, month_hi = RANGES[1][1], RANGES[1][2]
year_lo, year_hi = RANGES[2][1], RANGES[2][2]
COMBINED = [
    # (label, endpoint and parameters, range, floor in JSON, goal)
    ("merged_event month policy 3", "merged_event/?show_policy=3", month_lo, month_hi, True, 1.5),
    ("merged_event year by app", "merged_event/?show_policy=3&merged_item=app", year_lo, year_hi,
     False, 1.2),
    ("periodical year", "total_event_time_for_periodical/?kind_of_period=year&show_policy=3",
     year_lo, year_hi, False, 1.2),
]
combined_out = []
for label, path, lo, hi, json_mode, goal in COMBINED:
    url = f"{base}/{path}&start={quote(lo, safe='')}&end={quote(hi, safe='')}"
    sql = sql_for(lo, hi) + "; " + audio_sql(lo, hi)
    code, _ = curl_once(url, body)
    if code != 200:
        with open(body, "rb") as f:
            fail(f"{label}: answered {code}: {f.read(300).decode('utf-8', 'replace')}")
        ok = False
        continue
    with open(body, "rb") as f:
        answer = json.load(f)
    if not isinstance(answer, list) or not answer:
        fail(f"{label}: expected a non-empty array")
        ok = False
    n = len(answer)
    del answer
    t_floor, t_http = [], []
    for _ in range(reps):
        t_floor.append(sqlite_floor(sql, json_mode))
        code, secs = curl_once(url)
        if code != 200:
            fail(f"{label}: answered {code} on a timed request")
            ok = False
        t_http.append(secs)
    combined_out.append((label, n, statistics.median(t_floor), statistics.median(t_http), json_mode, goal))

def cell(v, fmt):
    return "n/a" if v is None else format(v, fmt)

print()
print(f"median of {reps}; HTTP: curl time_total; sqlite3: wall time of the process")
head = f"{'range':<20} {'rows':>8} {'sqlite3 -json s':>16} {'time_period s':>14} {'ratio':>6} " \
       f"{'paginated_event s':>18} {'ratio':>6}"
print(head)
print("-" * len(head))
for label, n, med in rows_out:
    sq, tp, pg = med["sq"], med["tp"], med["pg"]
    print(f"{label:<20} {n:>8} {cell(sq, '.4f'):>16} {cell(tp, '.4f'):>14} "
          f"{cell(tp / sq if tp is not None else None, '.2f'):>6} {cell(pg, '.4f'):>18} "
          f"{cell(pg / sq if pg is not None else None, '.2f'):>6}")
print()
print(f"server peak RSS (VmHWM): {hwm_year / 1024:.1f} MiB after the year requests "
      f"({hwm_start / 1024:.1f} MiB before the first)")
month = rows_out[1][2]
if month["tp"] is not None:
    r = month["tp"] / month["sq"]
    print(f"goal: month time_period <= 1.5x sqlite3 -json: {r:.2f}x -> "
          f"{'met' if r <= 1.5 else 'NOT met'}")
else:
    print("goal: month time_period <= 1.5x sqlite3 -json: not measured")

# ---- categorisation: a perspective of 30 categories --------------------------
import random, sqlite3
sys.path.insert(0, os.environ["BENCH_LIB"])
from perspective import add_perspective

pid = add_perspective(db)
CATEGORISED = [
    ("month", month_lo, month_hi, "month"),
    ("year", year_lo, year_hi, "year"),
]
cat_out = []
for label, lo, hi, period in CATEGORISED:
    rng_q = f"start={quote(lo, safe='')}&end={quote(hi, safe='')}&show_policy=3"
    baseline = f"{base}/merged_event/?{rng_q}"
    by_app = f"{base}/merged_event/?{rng_q}&merged_item=app"
    requests = [
        ("sort_out_by_categories", f"{base}/sort_out_by_categories/?{rng_q}&p_id={pid}"),
        ("sort_out_by_categories summarize",
         f"{base}/sort_out_by_categories/?{rng_q}&p_id={pid}&summarize=true"),
        ("periodical_categories",
         f"{base}/periodical_categories/?{rng_q}&p_id={pid}&kind_of_period={period}"),
    ]
    for name, url in [("merged_event", baseline)] + requests:
        code, _ = curl_once(url, body)
        if code != 200:
            with open(body, "rb") as f:
                fail(f"{label} {name}: answered {code}: {f.read(300).decode('utf-8', 'replace')}")
            ok = False
    t = {name: [] for name, _ in [("merged_event", baseline), ("by_app", by_app)] + requests}
    for _ in range(reps):
        t["merged_event"].append(curl_once(baseline)[1])
        t["by_app"].append(curl_once(by_app)[1])
        for name, url in requests:
            t[name].append(curl_once(url)[1])
    m = {k: statistics.median(v) for k, v in t.items()}
    for name, _ in requests:
        cat_out.append((f"{name} {label}", m["merged_event"], m[name], m["by_app"]))


# ---- categorised events: rule perspective against an active predictor ----------
import urllib.request
def http(method, url):
    req = urllib.request.Request(url, method=method, data=b"" if method != "GET" else None)
    with urllib.request.urlopen(req, timeout=600) as r:
        return r.status, json.loads(r.read() or b"null")

month_q = f"start={quote(month_lo, safe='')}&end={quote(month_hi, safe='')}&show_policy=3"
events_url = f"{base}/categorized_event/?{month_q}&p_id={pid}"
t_rule = [curl_once(events_url)[1] for _ in range(reps)]
predictor_row = None
try:
    con = sqlite3.connect(db)
    con.execute("UPDATE activities_perspective SET categorize_model = 'AIPerspectiveModel' "
                "WHERE id = ?", (pid,))
    con.commit()
    con.close()
    t0 = time.perf_counter()
    code, created = http("POST", f"http://127.0.0.1:{port}/api/AI/create_activity_predictor/"
                                 f"?p_id={pid}&data_source=CategorizedActivity")
    train_s = time.perf_counter() - t0
    code, _ = http("PUT", f"http://127.0.0.1:{port}/api/AI/activate_predictor/{created['id']}/"
                          f"?p_id={pid}")
    code, _ = curl_once(events_url, body)
    if code != 200:
        raise RuntimeError(f"categorized_event answered {code}")
    t_ai = [curl_once(events_url)[1] for _ in range(reps)]
    predictor_row = (statistics.median(t_rule), statistics.median(t_ai), train_s)
except Exception as e:  # reported, and the run fails
    fail(f"predictor comparison: {e}")
    ok = False
if predictor_row:
    rule_s, ai_s, train_s = predictor_row
    print()
    print(f"categorized_event month: rule perspective {rule_s:.4f} s, active predictor {ai_s:.4f} s "
          f"-> {ai_s / rule_s:.2f}x ({'met' if ai_s / rule_s <= 3.0 else 'NOT met'}, goal 3.0); "
          f"training on the 1,000 registered pairs took {train_s:.2f} s")

print()
print("categorisation (perspective of 30 categories, 300 keywords, 1,000 pairs; show_policy 3)")
head = (f"{'request':<40} {'merged_event s':>15} {'categorised s':>14} {'ratio':>6}"
        f"{'':<21} {'by app s':>9} {'ratio':>6}")
print(head)
print("-" * len(head))
for name, me, cs, ba in cat_out:
    r, ra = cs / me, cs / ba
    print(f"{name:<40} {me:>15.4f} {cs:>14.4f} {r:>6.2f} {'met' if r <= 2.0 else 'NOT met'} (goal 2.0) "
          f"{ba:>9.4f} {ra:>6.2f} {'met' if ra <= 2.0 else 'NOT met'}")
print()
print("combined window and audio activity (floor: the same window and audio rows read by sqlite3)")
head = f"{'request':<30} {'records':>8} {'floor':>14} {'floor s':>8} {'server s':>9} {'ratio':>6} {'goal':>5}"
print(head)
print("-" * len(head))
for label, n, fl, ht, json_mode, goal in combined_out:
    r = ht / fl
    print(f"{label:<30} {n:>8} {'sqlite3 -json' if json_mode else 'select >null':>14} {fl:>8.4f} "
          f"{ht:>9.4f} {r:>6.2f} {goal:>4}x {'met' if r <= goal else 'NOT met'}")
sys.exit(0 if ok else 1)
PY
rc=$?
set -e
echo "== stopping ve-karo"
exit "$rc"

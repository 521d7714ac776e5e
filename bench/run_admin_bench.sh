#!/usr/bin/env bash
# Times the data administration against the floor of `sqlite3` importing the
# same rows: the activity CSV import (POST /api/Activity/file_upload/) of a
# 100,000-row file, and the table copy (GET /system/tbmigrate/) of a
# 100,000-row activities.Activity table from an uploaded database file. The
# floor is `sqlite3`'s .import of the same CSV into a fresh table.
#
#   bench/run_admin_bench.sh [--reps N] [--rows N]
#
# Needs build/ve-karo built beforehand (VK_BUILD names another build folder).
# Everything runs in a scratch folder (data directory, a copy of the resource
# directory, the generated files), removed on exit. Goal: at most 5x the floor.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
bench_init run_admin_bench
reps=3
rows=100000
bench_args reps: rows: -- "$@"
bench_need_tools sqlite3 curl python3
bench_need_server
[[ -f $build/resources/db.sqlite3 ]] || die "$build/resources/db.sqlite3 not found; build vk_resources"

# ---- scratch home, resources and server --------------------------------------
bench_scratch vk-admin-bench
# The uploads land in the media folder: give the server a copy of its own.
resources=$scratch/resources
mkdir -p "$resources"
cp -r "$build/resources/db.sqlite3" "$build/resources/fixture.json" "$build/resources/media" "$resources/"
[[ -d $build/resources/templates ]] && cp -r "$build/resources/templates" "$resources/"
cp "$resources/db.sqlite3" "$app_dir/db.sqlite3"
bench_start_server "$server_bin" "$resources"

# ---- measurements -------------------------------------------------------------
PORT=$port REPS=$reps ROWS=$rows SCRATCH=$scratch TEMPLATE=$resources/db.sqlite3 \
  LIVE_DB=$app_dir/db.sqlite3 python3 - <<'PY'
import json, os, shutil, signal, sqlite3, statistics, subprocess, sys, time
from datetime import datetime, timedelta, timezone
from urllib.parse import quote

signal.signal(signal.SIGINT, lambda *_: sys.exit(130))
port, reps, rows = os.environ["PORT"], int(os.environ["REPS"]), int(os.environ["ROWS"])
scratch, template, live = os.environ["SCRATCH"], os.environ["TEMPLATE"], os.environ["LIVE_DB"]
base = f"http://127.0.0.1:{port}"
GOAL = 5.0

# The rows: 30 s apart, with texts of the kinds the watchers record.
tokyo = timezone(timedelta(hours=9))
t0 = datetime(2024, 1, 1, 9, 0, 0, 123456, tzinfo=tokyo)
apps = ["Code", "Chrome", "Slack", "Terminal", "Teams", "Excel"]
records = []
for i in range(rows):
    t = t0 + timedelta(seconds=30 * i)
    app = apps[i % len(apps)]
    title = f"作業 {i % 997} - {app} ドキュメント, \"v{i % 13}\""
    records.append((t, 30, float(i % 500) + 0.5, float(i % 300), i % 40, i % 7, app, title))

csv_path = os.path.join(scratch, "activities.csv")
with open(csv_path, "w", encoding="utf-8", newline="") as f:
    for t, d, dx, dy, k, s, app, title in records:
        stamp = t.strftime("%Y-%m-%d %H:%M:%S.%f%z")
        f.write(f'{stamp},{d},{dx},{dy},{k},{s},"{app}","{title.replace(chr(34), chr(34) * 2)}"\n')

upload_db = os.path.join(scratch, "upload.sqlite3")
shutil.copyfile(template, upload_db)
con = sqlite3.connect(upload_db)
con.executemany(
    "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes, "
    "scrolls, app, title) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
    [((t.astimezone(timezone.utc)).strftime("%Y-%m-%d %H:%M:%S.%f"), d, dx, dy, k, s, app, title)
     for t, d, dx, dy, k, s, app, title in records])
con.commit()
con.close()

def run(cmd):
    t = time.perf_counter()
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return time.perf_counter() - t, p

def curl(*args):
    return run(["curl", "-s", "--max-time", "600", "-w", "\n%{http_code}", *args])

def status_of(p):
    out = p.stdout.decode()
    body, _, code = out.rpartition("\n")
    return int(code or 0), body

def reset():
    _, p = curl(f"{base}/system/init_db/")
    code, body = status_of(p)
    if code != 202:
        sys.exit(f"run_admin_bench: init_db answered {code}: {body}")

def floor_once():
    db = os.path.join(scratch, "floor.sqlite3")
    if os.path.exists(db):
        os.remove(db)
    return run(["sqlite3", db,
                "CREATE TABLE t (start_time, duration, distance_x, distance_y, strokes, scrolls, "
                "app, title)", ".import --csv " + csv_path + " t"])[0]

def count(table):
    con = sqlite3.connect(live)
    n = con.execute(f"SELECT count(*) FROM {table}").fetchone()[0]
    con.close()
    return n

def import_once():
    reset()
    secs, p = curl("-F", "fileName=activities.csv", "-F", "uploadTime=2024-05-02 10:00:00",
                   "-F", f"contents=@{csv_path};filename=activities.csv",
                   "-F", "startTime=2024-01-01 09:00:00", "-F", "endTime=2024-02-04 18:00:00",
                   "-F", f"dataCount={rows}", "-F", "status=uploading",
                   f"{base}/api/Activity/file_upload/")
    code, body = status_of(p)
    if code != 201 or count("activities_activity") != rows:
        sys.exit(f"run_admin_bench: file_upload answered {code}: {body[:300]}")
    return secs

def copy_once(path):
    reset()
    secs, p = curl(f"{base}/system/tbmigrate/?file={quote(path, safe='')}"
                   "&table=activities.Activity&replace=true")
    code, body = status_of(p)
    if code != 202 or json.loads(body).get("result") != "Complete" or count("activities_activity") != rows:
        sys.exit(f"run_admin_bench: tbmigrate answered {code}: {body[:300]}")
    return secs

floor = statistics.median(floor_once() for _ in range(reps))
imports = statistics.median(import_once() for _ in range(reps))

up_secs, p = curl("-F", "fileName=upload.sqlite3", "-F", "uploadTime=2024-05-02 10:00:00",
                  "-F", f"contents=@{upload_db};filename=upload.sqlite3", "-F", "status=uploaded",
                  f"{base}/system/dbupload/")
code, body = status_of(p)
if code != 201:
    sys.exit(f"run_admin_bench: dbupload answered {code}: {body[:300]}")
uploaded = json.loads(body)["path"]
copies = statistics.median(copy_once(uploaded) for _ in range(reps))

size_mb = os.path.getsize(csv_path) / 1e6
print()
print(f"{rows:,} activity rows ({size_mb:.1f} MB of CSV), median of {reps} runs; "
      f"floor: sqlite3 .import of the same CSV into a fresh table")
ok = True
for label, secs in (("CSV import  POST /api/Activity/file_upload/", imports),
                    ("table copy  GET /system/tbmigrate/ (activities.Activity)", copies)):
    ratio = secs / floor
    met = ratio <= GOAL
    ok = ok and met
    print(f"{label:<58} {secs:7.3f} s   floor {floor:6.3f} s   -> {ratio:5.2f}x "
          f"({'met' if met else 'NOT met'}, goal {GOAL:.1f}x)")
print(f"(uploading the {os.path.getsize(upload_db) / 1e6:.1f} MB database file took {up_secs:.3f} s)")
sys.exit(0 if ok else 1)
PY

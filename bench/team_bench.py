"""The measurements of bench/run_team_bench.sh (see there); run by it."""
import hashlib
import http.client
import json
import os
import secrets
import signal
import socket
import statistics
import subprocess
import threading
import time
from datetime import datetime, timedelta, timezone

env = os.environ
TEAM_BIN, PSQL, CONNINFO = env["TEAM_BIN"], env["PSQL"], env["CONNINFO"]
SCRATCH, HISTORY = env["SCRATCH"], env["HISTORY"]
DESKTOP_PORT = int(env["DESKTOP_PORT"])
WATCHERS, SECONDS = int(env["WATCHERS"]), int(env["SECONDS_RUN"])
OTHERS_PER_DAY, REPS = int(env["OTHERS_PER_DAY"]), int(env["REPS"])
OUTAGE_AT, OUTAGE_FOR = SECONDS // 3, 10


def psql(sql, *extra):
    out = subprocess.run([PSQL, CONNINFO, "-v", "ON_ERROR_STOP=1", "-qAt", "-c", sql, *extra],
                         check=True, capture_output=True, text=True, env={**env, "PGTZ": "UTC"})
    return out.stdout.strip()


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


PORT = free_port()
CONFIG = os.path.join(SCRATCH, "server.ini")
with open(CONFIG, "w") as f:
    f.write(f"[server]\nport = {PORT}\ndatabase = {CONNINFO}\nsecure_cookies = false\n"
            f"threads = 32\n")


class Server:
    def __init__(self):
        self.proc = None

    def start(self):
        self.proc = subprocess.Popen([TEAM_BIN, "--config", CONFIG], stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(SCRATCH, "team.log"), "a"))
        deadline = time.time() + 30
        while time.time() < deadline:
            try:
                c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=2)
                c.request("GET", "/vx/account/csrf/")
                if c.getresponse().status == 200:
                    return
            except OSError:
                time.sleep(0.05)
        raise SystemExit("ve-karo-server did not start; see team.log")

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=30)


def add_users(n, password="bench-password-1"):
    subprocess.run([TEAM_BIN, "--config", CONFIG, "user", "add", "w0"], input=password + "\n",
                   text=True, check=True, capture_output=True)
    psql(f"INSERT INTO vk_user (name, password_hash) SELECT 'w' || i, "
         f"(SELECT password_hash FROM vk_user WHERE name = 'w0') FROM generate_series(1, {n - 1}) i")
    sessions = []
    rows = []
    for i in range(n):
        token, csrf = secrets.token_hex(32), secrets.token_hex(32)
        sessions.append((token, csrf))
        rows.append(f"('{hashlib.sha256(token.encode()).hexdigest()}', 'w{i}', '{csrf}')")
    psql("INSERT INTO vk_session (token_hash, user_id, csrf_token, expires) "
         "SELECT t.h, u.id, t.c, now() + interval '1 day' FROM (VALUES " + ",".join(rows) +
         ") AS t(h, n, c) JOIN vk_user u ON u.name = t.n")
    return sessions


BASE_TIME = datetime(2024, 5, 1, tzinfo=timezone.utc)


def record(i, t):
    start = BASE_TIME + timedelta(seconds=t)
    return {"start_time": start.strftime("%Y-%m-%d %H:%M:%S.%f+0000"), "duration": 1,
            "distance_x": 1.5, "distance_y": 0.5, "strokes": 3, "scrolls": 1,
            "app": "editor", "title": f"watcher {i} record {t}"}


class Watcher(threading.Thread):
    """Posts a record a second; what fails waits in a pool and goes out as one
    list with the next record (a list refused as a whole is posted one by one,
    dropping what the server already holds), as the watchers' producers do."""

    def __init__(self, i, session, t0):
        super().__init__(daemon=True)
        self.i, self.t0 = i, t0
        self.headers = {"Cookie": f"sessionid={session[0]}; csrftoken={session[1]}",
                        "X-CSRFToken": session[1], "Content-Type": "application/json"}
        self.pool, self.sent = [], 0
        self.single_ms, self.bulk_ms, self.failed = [], [], 0

    def post(self, path, body):
        c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=30)
        t = time.perf_counter()
        c.request("POST", "/vx/" + path, json.dumps(body), self.headers)
        r = c.getresponse()
        r.read()
        c.close()
        return r.status, (time.perf_counter() - t) * 1000

    def deliver(self):
        try:
            if len(self.pool) == 1:
                at = time.time() - self.t0
                status, ms = self.post("api/Activity/", self.pool[0])
                if status in (201, 400):
                    self.single_ms.append((at, ms))
                    self.pool = []
                return
            status, ms = self.post("api/Activity/bulk/", self.pool)
            if status == 201:
                self.bulk_ms.append(ms)
                self.pool = []
            elif status == 400:
                for r in list(self.pool):
                    s, _ = self.post("api/Activity/", r)
                    if s in (201, 400):
                        self.pool.remove(r)
        except OSError:
            self.failed += 1

    def run(self):
        for t in range(SECONDS):
            wait = self.t0 + t + (self.i % 100) / 100.0 - time.time()
            if wait > 0:
                time.sleep(wait)
            self.pool.append(record(self.i, t))
            self.sent += 1
            self.deliver()
        deadline = time.time() + 60
        while self.pool and time.time() < deadline:
            time.sleep(1)
            self.deliver()


def pct(values, p):
    if not values:
        return float("nan")
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100.0 * (len(v) - 1))))]


def load_run(server):
    print(f"== {WATCHERS} watchers, a record a second each for {SECONDS} s; "
          f"the server is down from {OUTAGE_AT} s for {OUTAGE_FOR} s")
    sessions = add_users(WATCHERS)
    t0 = time.time() + 1
    ws = [Watcher(i, sessions[i], t0) for i in range(WATCHERS)]
    for w in ws:
        w.start()
    time.sleep(max(0, t0 + OUTAGE_AT - time.time()))
    server.stop()
    time.sleep(OUTAGE_FOR)
    server.start()
    for w in ws:
        w.join()
    elapsed = time.time() - t0
    sent = sum(w.sent for w in ws)
    waiting = sum(len(w.pool) for w in ws)
    stored = int(psql("SELECT count(*) FROM activities_activity"))
    distinct = int(psql("SELECT count(DISTINCT (user_id, start_time, title)) FROM activities_activity"))
    per_user_ok = psql("SELECT count(*) FROM (SELECT user_id, count(*) c FROM activities_activity "
                       f"GROUP BY user_id) s WHERE c = {SECONDS}")
    single = [ms for w in ws for _, ms in w.single_ms]
    # Away from the outage: before it, and from 10 s after the server is back.
    calm = [ms for w in ws for at, ms in w.single_ms
            if at < OUTAGE_AT or at > OUTAGE_AT + OUTAGE_FOR + 10]
    bulk = [ms for w in ws for ms in w.bulk_ms]
    print(f"records made {sent}, stored {stored}, still waiting {waiting}, "
          f"lost {sent - stored}, stored twice {stored - distinct}; "
          f"users with all {SECONDS} records: {per_user_ok} of {WATCHERS}")
    print(f"throughput: {stored / elapsed:.0f} records/s over {elapsed:.0f} s "
          f"({len(single) + len(bulk)} posts delivered, "
          f"{sum(w.failed for w in ws)} failed during the outage)")
    print(f"single posts: {len(single)}, p50 {pct(single, 50):.1f} ms, p99 {pct(single, 99):.1f} ms, "
          f"max {max(single or [0]):.1f} ms")
    print(f"single posts away from the outage: {len(calm)}, p50 {pct(calm, 50):.1f} ms, "
          f"p99 {pct(calm, 99):.1f} ms")
    print(f"bulk re-sends: {len(bulk)}, p50 {pct(bulk, 50):.1f} ms, p99 {pct(bulk, 99):.1f} ms, "
          f"max {max(bulk or [0]):.1f} ms")
    ok = sent == stored == distinct and waiting == 0
    print(f"goal: no record lost or stored twice -> {'met' if ok else 'NOT MET'}")
    return sessions


def load_history(sessions):
    print(f"== one user's year from {os.path.basename(HISTORY)}; the others "
          f"{OTHERS_PER_DAY} records per working day for a year")
    psql("DELETE FROM activities_activity")
    csv = os.path.join(SCRATCH, "history.csv")
    with open(csv, "w") as f:
        subprocess.run(["sqlite3", "-csv", HISTORY,
                        "SELECT start_time, duration, distance_x, distance_y, strokes, scrolls, "
                        "app, title FROM activities_activity"], stdout=f, check=True)
    psql("CREATE TABLE history_load (start_time timestamp, duration bigint, distance_x float8, "
         "distance_y float8, strokes bigint, scrolls bigint, app text, title text)")
    psql(f"\\copy history_load FROM '{csv}' WITH (FORMAT csv)")
    psql("INSERT INTO activities_activity (user_id, start_time, duration, distance_x, distance_y, "
         "strokes, scrolls, app, title) SELECT (SELECT id FROM vk_user WHERE name = 'w0'), "
         "start_time AT TIME ZONE 'UTC', duration, distance_x, distance_y, strokes, scrolls, app, "
         "title FROM history_load")
    first, last = psql("SELECT min(start_time), max(start_time) FROM history_load").split("|")
    step = max(1, (8 * 3600) // max(1, OTHERS_PER_DAY))
    psql("INSERT INTO activities_activity (user_id, start_time, duration, distance_x, distance_y, "
         "strokes, scrolls, app, title) "
         "SELECT u.id, d + (interval '1 second' * s), 60, 1, 1, 1, 1, 'app', 'title ' || s "
         "FROM vk_user u, "
         f"generate_series(date_trunc('day', timestamptz '{first}'), timestamptz '{last}', "
         "interval '1 day') d, "
         f"generate_series(0, {OTHERS_PER_DAY - 1} * {step}, {step}) s "
         "WHERE u.name <> 'w0' AND extract(isodow FROM d) < 6")
    psql("ANALYZE activities_activity")
    total = psql("SELECT count(*) FROM activities_activity")
    mine = psql("SELECT count(*) FROM activities_activity a JOIN vk_user u ON u.id = a.user_id "
                "WHERE u.name = 'w0'")
    print(f"rows: {total} in all, {mine} of the user measured")
    return first


def timed_get(port, path, headers=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=300)
    t = time.perf_counter()
    c.request("GET", path, headers=headers or {})
    r = c.getresponse()
    body = r.read()
    elapsed = time.perf_counter() - t
    c.close()
    if r.status != 200:
        raise SystemExit(f"GET {path}: {r.status} {body[:200]}")
    return elapsed, body


def month_list(sessions, first):
    start = datetime.fromisoformat(first).replace(day=1) + timedelta(days=95)
    month = start.replace(day=1)
    after = (month + timedelta(days=32)).replace(day=1)
    q = (f"start={month:%Y-%m-%d}%2000:00:00.000000&end={after:%Y-%m-%d}%2000:00:00.000000")
    team_headers = {"Cookie": f"sessionid={sessions[0][0]}"}
    desk, team = [], []
    d_body = t_body = b""
    for _ in range(REPS):
        s, d_body = timed_get(DESKTOP_PORT, f"/api/Activity/time_period/?{q}")
        desk.append(s)
        s, t_body = timed_get(PORT, f"/vx/api/Activity/time_period/?{q}", team_headers)
        team.append(s)
    same = d_body == t_body
    rows = len(json.loads(t_body))
    d, t = statistics.median(desk), statistics.median(team)
    print(f"month list {month:%Y-%m} ({rows} records, median of {REPS}): desktop {d:.3f} s, "
          f"ve-karo-server {t:.3f} s, ratio {t / d:.2f}x; answers identical: {same}")


def login_storm(n=200, password="bench-password-1"):
    """n log-ins at once (CSRF fetch, then the log-in), each its own user."""
    times, statuses = [None] * n, [None] * n

    def one(i):
        t = time.perf_counter()
        try:
            c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=600)
            c.request("GET", "/vx/account/csrf/")
            r = c.getresponse()
            r.read()
            token = r.getheader("Set-Cookie", "").split("csrftoken=")[1].split(";")[0]
            c.close()
            c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=600)
            c.request("POST", "/vx/account/api-login/",
                      json.dumps({"username": f"w{i}", "password": password}),
                      {"Content-Type": "application/json", "X-CSRFToken": token,
                       "Cookie": f"csrftoken={token}"})
            r = c.getresponse()
            r.read()
            c.close()
            statuses[i] = r.status
        except (OSError, IndexError) as e:
            statuses[i] = repr(e)
        times[i] = time.perf_counter() - t

    t0 = time.perf_counter()
    threads = [threading.Thread(target=one, args=(i,)) for i in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    total = time.perf_counter() - t0
    ok = sum(1 for s in statuses if s == 200)
    print(f"{n} log-ins at once: {ok} answered 200 in {total:.1f} s; per log-in p50 "
          f"{pct(times, 50):.1f} s, p99 {pct(times, 99):.1f} s, slowest {max(times):.1f} s")
    others = [s for s in statuses if s != 200]
    if others:
        print(f"  not 200: {others[:5]}")


server = Server()
server.start()
try:
    sessions = load_run(server)
    login_storm(min(200, WATCHERS))
    first = load_history(sessions)
    month_list(sessions, first)
finally:
    server.stop()

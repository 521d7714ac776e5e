#!/usr/bin/env python3
"""A compressed day of use against the real program, and the checks after it.

Started by bench/run_soak_bench.sh on a prepared desktop (Xvfb with openbox,
or headless sway; test windows, a PulseAudio server with the sink "nullsink"). This
script owns the program: it starts it, kills it with SIGKILL and starts it
again, stalls it with SIGSTOP/SIGCONT and stops it with SIGINT at the end.

Threads: the switcher (window switches and key presses) and the player
(audio bursts) run on their own; the main thread runs the timed events one
after another, so a stall or a kill never overlaps a dashboard request.
"""
import argparse
import json
import os
import random
import signal
import sqlite3
import statistics
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request
from datetime import datetime, timedelta, timezone
from urllib.parse import urlencode

# Real pacing, in seconds; the timed events are divided by --scale.
DASHBOARD_EVERY = 60.0
YEAR_LIST_EVERY = 600.0
KILL_EVERY = 1200.0
STALL_EVERY = 600.0
AUDIO_EVERY = 150.0
# Not scaled: they are about the program's poll of a second, not the day.
SWITCH_PAUSE = (2.5, 6.0)
STALL_LENGTH = (3.0, 6.0)
TONE_LENGTH = (2.0, 6.0)

# How long after a switch the watcher may take to notice it: its poll of a
# second plus the wait for a processor on a busy machine.
GRACE = 3.0
# A switch counts only where the program watched, unstalled, from a second
# before it until GRACE after the next one (the record of a window is
# written when the next one comes to the front).
LEAD = 1.0
# Watchers start five seconds after the server answers; the log line that
# says so is seen a little later than it is written, and the first poll
# follows it.
WATCH_MARGIN = 2.0
# A record's duration is whole seconds, cut down.
END_SLACK = 2.0
RSS_TOLERANCE_KIB = 5 * 1024

TOKYO = timezone(timedelta(hours=9))


def log(msg):
    print(f"[{time.strftime('%H:%M:%S')}] {msg}", flush=True)


def utc_us(text):
    """Microseconds since the epoch of an API time (with offset) or a stored one (UTC)."""
    t = datetime.fromisoformat(text.replace("Z", "+00:00"))
    if t.tzinfo is None:
        t = t.replace(tzinfo=timezone.utc)
    return int(t.timestamp() * 1_000_000)


def tokyo_day(t, days_back=0):
    day = datetime.fromtimestamp(t, TOKYO).date()
    first = day - timedelta(days=days_back)
    return f"{first} 00:00:00.000000", f"{day} 23:59:59.999999"


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, max(0, int(round(p / 100 * len(s) + 0.5)) - 1))]


class Program:
    """The program under test: one process at a time, its lives and stalls."""

    def __init__(self, a):
        self.a = a
        self.proc = None
        self.port = None
        self.lives = []  # [watching from, ended at or None]
        self.stalls = []  # (stopped at, continued at)
        self.kills = []
        self.daemon_log = os.path.join(a.home, ".ve-karo", "logs", "daemon.log")

    def _log_size(self):
        try:
            return os.path.getsize(self.daemon_log)
        except FileNotFoundError:
            return 0

    def _watcher_started_since(self, offset):
        """Whether the log says, after byte `offset`, that the window watcher started
        (from the start of the file when it was rotated meanwhile)."""
        if self._log_size() < offset:
            offset = 0
        try:
            with open(self.daemon_log, "rb") as f:
                f.seek(offset)
                return b"aw_start - INFO - start application." in f.read()
        except FileNotFoundError:
            return False

    def start(self):
        app_dir = os.path.join(self.a.home, ".ve-karo")
        os.makedirs(app_dir, exist_ok=True)
        with open(os.path.join(app_dir, "my_app_config.json")) as f:
            self.port = json.load(f)["port"]
        before = self._log_size()
        env = dict(os.environ, HOME=self.a.home)
        out = open(os.path.join(self.a.scratch, "server.log"), "ab")
        self.proc = subprocess.Popen(
            [self.a.bin, "--headless", "--resources", self.a.resources],
            cwd=self.a.scratch, env=env, stdout=out, stderr=subprocess.STDOUT)
        out.close()
        deadline = time.monotonic() + 60
        while self.get_status("/api/") != 200:
            if self.proc.poll() is not None:
                raise RuntimeError(f"the program exited during start-up ({self.proc.returncode})")
            if time.monotonic() > deadline:
                raise RuntimeError("GET /api/ did not answer 200 within 60 s of the start")
            time.sleep(0.1)
        while not self._watcher_started_since(before):
            if time.monotonic() > deadline:
                raise RuntimeError("the window watcher did not start within 60 s")
            time.sleep(0.1)
        self.lives.append([time.time() + WATCH_MARGIN, None])

    def get_status(self, path):
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.port}{path}", timeout=5) as r:
                r.read()
                return r.status
        except (urllib.error.URLError, OSError):
            return None

    def get(self, path, params):
        url = f"http://127.0.0.1:{self.port}{path}?{urlencode(params)}"
        t0 = time.perf_counter()
        with urllib.request.urlopen(url, timeout=120) as r:
            body = r.read()
            status = r.status
        return status, time.perf_counter() - t0, body

    def rss_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise RuntimeError("no VmRSS")

    def kill9(self):
        t = time.time()
        self.proc.kill()
        self.proc.wait()
        self.lives[-1][1] = t
        self.kills.append(t)

    def stall(self, seconds):
        t0 = time.time()
        os.kill(self.proc.pid, signal.SIGSTOP)
        time.sleep(seconds)
        os.kill(self.proc.pid, signal.SIGCONT)
        self.stalls.append((t0, time.time()))

    def stop(self):
        self.lives[-1][1] = time.time()
        self.proc.send_signal(signal.SIGINT)
        try:
            return self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return "killed after 30 s"

    def abandon(self):
        if self.proc is not None and self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGCONT)
            self.proc.kill()
            self.proc.wait()


class X11Desktop:
    """Windows named by their X window id, driven by xdotool."""

    def focus(self, wid):
        subprocess.run(["xdotool", "windowactivate", wid], capture_output=True)

    def active(self):
        p = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
        return p.stdout.strip()

    def type_key(self):
        subprocess.run(["xdotool", "key", "a"], capture_output=True)


class SwayDesktop:
    """Windows named by their app id, driven by swaymsg (run as `prefix` says)."""

    def __init__(self, prefix):
        self.swaymsg = prefix + ["swaymsg"]

    def focus(self, app_id):
        subprocess.run(self.swaymsg + [f'[app_id="{app_id}"] focus'], capture_output=True)

    def active(self):
        p = subprocess.run(self.swaymsg + ["-t", "get_tree"], capture_output=True, text=True)
        stack = [json.loads(p.stdout)] if p.returncode == 0 else []
        while stack:
            node = stack.pop()
            if node.get("focused"):
                return node.get("app_id")
            stack += node.get("nodes", []) + node.get("floating_nodes", [])
        return None

    def type_key(self):
        # Window changes restart the idle count; no input is needed.
        pass


class Switcher(threading.Thread):
    """Brings the test windows to the front in turn, never the same twice running."""

    def __init__(self, desktop, windows, rng, done):
        super().__init__(daemon=True)
        self.desktop = desktop
        self.windows = windows  # [(title, window id or app id)]
        self.rng = rng
        self.done = done
        self.switches = []  # (title, issued at, seen in front at)
        self.error = None

    def active(self):
        return self.desktop.active()

    def bring(self, wid):
        deadline = time.monotonic() + 30
        while True:
            self.desktop.focus(wid)
            until = time.monotonic() + 2
            while time.monotonic() < until:
                if self.active() == wid:
                    return True
                time.sleep(0.02)
            if time.monotonic() > deadline:
                return False

    def run(self):
        current = None
        try:
            while not self.done.is_set():
                title, wid = self.rng.choice([w for w in self.windows if w[0] != current])
                issued = time.time()
                if not self.bring(wid):
                    raise RuntimeError(f"window '{title}' did not come to the front within 30 s")
                self.switches.append((title, issued, time.time()))
                current = title
                # Input keeps the window's record from turning into a blank period.
                self.desktop.type_key()
                self.done.wait(self.rng.uniform(*SWITCH_PAUSE))
        except Exception as e:  # reported by the main thread
            self.error = e


class Player(threading.Thread):
    """Plays a tone into the null sink now and then."""

    def __init__(self, tone_dir, every, rng, done):
        super().__init__(daemon=True)
        self.tone_dir, self.every, self.rng, self.done = tone_dir, every, rng, done
        self.bursts = 0

    def run(self):
        while not self.done.wait(self.rng.uniform(0.5, 1.5) * self.every):
            secs = self.rng.randint(int(TONE_LENGTH[0]), int(TONE_LENGTH[1]))
            tone = os.path.join(self.tone_dir, f"tone{secs}.wav")
            if not os.path.exists(tone):
                subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone,
                                "synth", str(secs), "sine", "440", "vol", "0.3"], check=True)
            if subprocess.run(["paplay", "-d", "nullsink", tone]).returncode == 0:
                self.bursts += 1


class Soak:
    def __init__(self, a):
        self.a = a
        self.rng = random.Random(a.seed)
        self.prog = Program(a)
        self.latency = {}
        self.errors = []
        self.answered = {}  # (start µs, title) -> first answered at
        self.rss = []  # (at, KiB)
        self.lost_at_restart = 0

    def call(self, name, path, params):
        try:
            status, secs, body = self.prog.get(path, params)
        except Exception as e:
            self.errors.append(f"{name}: {e}")
            return None
        self.latency.setdefault(name, []).append(secs)
        if status != 200:
            self.errors.append(f"{name}: HTTP {status}")
            return None
        return json.loads(body)

    def note_answered(self, records):
        now = time.time()
        keys = set()
        for r in records:
            key = (utc_us(r["start_time"]), r["title"])
            keys.add(key)
            self.answered.setdefault(key, now)
        return keys

    def day_list(self, name="time_period day", day=None):
        start, end = day or tokyo_day(time.time())
        recs = self.call(name, "/api/Activity/time_period/", {"start": start, "end": end})
        return None if recs is None else self.note_answered(recs)

    def dashboard(self):
        start, end = tokyo_day(time.time())
        day = {"start": start, "end": end}
        self.call("working_time_chart", "/api/Activity/working_time_chart/", {**day, "show_policy": 3})
        self.call("total_event_time_by_hour", "/api/Activity/total_event_time_by_hour/", day)
        self.call("merged_event", "/api/Activity/merged_event/",
                  {**day, "show_policy": 3, "merged_item": "title", "sorted_by": "duration"})
        self.call("paginated_event", "/api/Activity/paginated_event/",
                  {**day, "page": 1, "page_size": 50})
        self.call("total_event_time_for_periodical", "/api/Activity/total_event_time_for_periodical/",
                  {**day, "kind_of_period": "day", "kind_of_value": "duration", "show_policy": 3})
        self.day_list()
        self.rss.append((time.time(), self.prog.rss_kib()))

    def year_list(self):
        start, end = tokyo_day(time.time(), days_back=365)
        recs = self.call("time_period year", "/api/Activity/time_period/", {"start": start, "end": end})
        if recs is not None:
            self.note_answered(recs)

    def kill_and_restart(self):
        day = tokyo_day(time.time())
        before = self.day_list("time_period before kill", day)
        self.prog.kill9()
        self.prog.start()
        after = self.day_list("time_period after restart", day)
        if before is not None and after is not None:
            missing = before - after
            self.lost_at_restart += len(missing)
            if missing:
                self.errors.append(f"{len(missing)} records answered before kill {len(self.prog.kills)} "
                                   "were not answered after the restart")
        log(f"kill -9 #{len(self.prog.kills)}; restarted")

    def run(self):
        a = self.a
        s = a.scale
        log(f"{a.seconds:.0f} s of use; the real intervals divided by {s:g}: dashboard "
            f"{DASHBOARD_EVERY / s:.1f} s, year list {YEAR_LIST_EVERY / s:.1f} s, kill -9 "
            f"{KILL_EVERY / s:.1f} s, stall {STALL_EVERY / s:.1f} s (for {STALL_LENGTH[0]:g}-"
            f"{STALL_LENGTH[1]:g} s), audio about {max(AUDIO_EVERY / s, 20):.0f} s; "
            f"a switch every {SWITCH_PAUSE[0]:g}-{SWITCH_PAUSE[1]:g} s")
        windows = [(t, w) for t, w in (x.split("=", 1) for x in a.window)]
        done = threading.Event()
        desktop = SwayDesktop(json.loads(a.sway_prefix)) if a.desktop == "sway" else X11Desktop()
        switcher = Switcher(desktop, windows, self.rng, done)
        player = Player(a.scratch, max(AUDIO_EVERY / s, 20), random.Random(self.rng.random()), done)
        try:
            self.prog.start()
            t_start = time.time()
            switcher.start()
            player.start()
            end = time.monotonic() + a.seconds
            due = {name: time.monotonic() + every / s for name, every in
                   [("dashboard", DASHBOARD_EVERY), ("year", YEAR_LIST_EVERY),
                    ("kill", KILL_EVERY), ("stall", STALL_EVERY)]}
            every = {"dashboard": DASHBOARD_EVERY, "year": YEAR_LIST_EVERY, "kill": KILL_EVERY,
                     "stall": STALL_EVERY}
            stalls = 0
            while True:
                name = min(due, key=due.get)
                if due[name] >= end:
                    break
                while time.monotonic() < due[name]:
                    if switcher.error:
                        raise switcher.error
                    time.sleep(min(0.2, max(0.0, due[name] - time.monotonic())))
                if name == "dashboard":
                    self.dashboard()
                elif name == "year":
                    self.year_list()
                elif name == "kill":
                    self.kill_and_restart()
                else:
                    stalls += 1
                    self.prog.stall(self.rng.uniform(*STALL_LENGTH))
                due[name] += every[name] / s
            while time.monotonic() < end and not switcher.error:
                time.sleep(0.2)
            done.set()
            switcher.join()
            player.join()
            if switcher.error:
                raise switcher.error
            self.year_list()
            self.settle(switcher.switches)
            rc = self.prog.stop()
            if rc != 0:
                self.errors.append(f"exit code {rc} after SIGINT")
        except Exception as e:
            done.set()
            self.prog.abandon()
            print(f"soak: {e}", file=sys.stderr)
            return 2
        return self.report(switcher.switches, player.bursts, t_start)

    def db(self):
        return sqlite3.connect(f"file:{self.a.home}/.ve-karo/db.sqlite3?mode=ro", uri=True, timeout=30)

    def settle(self, switches):
        """Waits until the record of the last finished switch is stored, when it is due."""
        if len(switches) < 2:
            return
        title, issued, _ = switches[-2]
        if self.classify(switches, len(switches) - 2) != "expected":
            return
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            with self.db() as c:
                rows = c.execute("SELECT start_time FROM activities_activity WHERE title = ?",
                                 (title,)).fetchall()
            if any(utc_us(r[0]) >= (issued - GRACE) * 1e6 for r in rows):
                return
            time.sleep(0.2)

    def watched(self, t0, t1):
        return any(lo <= t0 and (hi is None or t1 <= hi) for lo, hi in self.prog.lives)

    def classify(self, switches, i):
        _, issued, seen = switches[i]
        _, _, next_seen = switches[i + 1]
        if not self.watched(issued - LEAD, next_seen + GRACE):
            return "kill"
        if any(s0 < seen + GRACE and s1 > issued - LEAD for s0, s1 in self.prog.stalls):
            return "stall"
        return "expected"

    def report(self, switches, bursts, t_start):
        with self.db() as c:
            integrity = c.execute("PRAGMA integrity_check").fetchone()[0]
            rows = c.execute("SELECT start_time, duration, title FROM activities_activity").fetchall()
            audio = c.execute("SELECT count(*) FROM activities_audioactivity").fetchone()[0]
        records = [(utc_us(st) / 1e6, d, t) for st, d, t in rows]
        stored = {(utc_us(st), t) for st, _, t in rows}
        lost = [k for k in self.answered if k not in stored]

        made = len(switches) - 1  # the last one never ended
        counts = {"expected": 0, "kill": 0, "stall": 0}
        found = missing = 0
        missing_lines = []
        for i in range(made):
            title, issued, seen = switches[i]
            kind = self.classify(switches, i)
            counts[kind] += 1
            next_issued, next_seen = switches[i + 1][1], switches[i + 1][2]
            mine = [(st, d) for st, d, t in records
                    if t == title and issued - LEAD - 0.5 <= st <= next_seen + GRACE]
            ok = (any(st <= seen + GRACE for st, _ in mine)
                  and max((st + d for st, d in mine), default=0) >= next_issued - END_SLACK)
            if kind != "expected":
                continue
            if ok:
                found += 1
            else:
                missing += 1
                if len(missing_lines) < 10:
                    missing_lines.append(
                        f"  missing: '{title}' in front from {issued - t_start:.1f} s to "
                        f"{next_issued - t_start:.1f} s; records of it near then: "
                        f"{[(round(st - t_start, 1), d) for st, d in mine]}")

        span = 3600.0 if self.a.hours else self.a.seconds / 5
        first = [k for t, k in self.rss[1:] if t - t_start <= span] or [k for _, k in self.rss[:2]]
        rss_first = statistics.median(first)
        rss_last = statistics.median([k for _, k in self.rss[-3:]])
        rss_max = max(k for _, k in self.rss)

        print()
        print(f"switches made {made}: expected {counts['expected']}, found {found}, missing {missing}; "
              f"excused by kills {counts['kill']}, by stalls {counts['stall']}")
        for line in missing_lines:
            print(line)
        print(f"records stored {len(rows)} (audio {audio}, from {bursts} bursts); "
              f"answered by the API {len(self.answered)}, lost since {len(lost)}; "
              f"lost across restarts {self.lost_at_restart}")
        print(f"kills {len(self.prog.kills)}, stalls {len(self.prog.stalls)} "
              f"({sum(b - a for a, b in self.prog.stalls):.0f} s), "
              f"dashboard rounds {len(self.rss)}, year lists {len(self.latency.get('time_period year', []))}")
        print(f"integrity_check: {integrity}")
        print(f"VmRSS MiB: first {'hour' if self.a.hours else 'fifth'} {rss_first / 1024:.1f}, "
              f"last {rss_last / 1024:.1f}, max {rss_max / 1024:.1f}")
        print(f"{'request':<34} {'n':>5} {'p50 ms':>8} {'p99 ms':>8}")
        for name, v in self.latency.items():
            print(f"{name:<34} {len(v):>5} {percentile(v, 50) * 1000:>8.1f} {percentile(v, 99) * 1000:>8.1f}")
        for e in self.errors[:10]:
            print(f"error: {e}")

        fails = []
        if missing:
            fails.append(f"{missing} switches without their record")
        if counts["expected"] < made / 3:
            fails.append(f"only {counts['expected']} of {made} switches could be checked")
        if lost or self.lost_at_restart:
            fails.append("records lost")
        if integrity != "ok":
            fails.append("integrity_check failed")
        if rss_last - rss_first > RSS_TOLERANCE_KIB:
            fails.append(f"VmRSS grew by {(rss_last - rss_first) / 1024:.1f} MiB")
        if not (self.prog.kills and self.prog.stalls and self.latency.get("time_period year")
                and len(self.rss) >= 2 and bursts):
            fails.append("not every event happened: run longer")
        if self.errors:
            fails.append(f"{len(self.errors)} request errors")
        print(("FAIL: " + "; ".join(fails)) if fails else "PASS")
        return 1 if fails else 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--resources", required=True)
    p.add_argument("--home", required=True)
    p.add_argument("--scratch", required=True)
    p.add_argument("--seconds", type=float, required=True)
    p.add_argument("--scale", type=float, required=True)
    p.add_argument("--hours", action="store_true", help="real pacing: RSS against the first hour")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--window", action="append", required=True,
                   help="TITLE=ID: an X window id, or an app id on sway")
    p.add_argument("--desktop", choices=["x11", "sway"], default="x11")
    p.add_argument("--sway-prefix", default="[]", help="JSON list: how to run swaymsg")
    a = p.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    soak = Soak(a)
    try:
        sys.exit(soak.run())
    finally:
        soak.prog.abandon()


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Kills the program with SIGKILL in the middle of a large bulk post and starts
# it again: it must start at once, on an intact database that holds all of the
# interrupted post or none of it. Then quits it normally after it has served
# requests and starts it again at once on the same port.
set -euo pipefail
BIN=$(readlink -f "$1")
source "$(dirname "$0")/kill_rig.sh"

rows() { sqlite3 "$DB" "SELECT count(*) FROM activities_activity"; }

# The database keeps a write-ahead log: a large transaction puts its pages
# into the log before it commits. A log of more than a megabyte while the
# post has no answer yet is the transaction under way (the log is folded into
# the file and removed between trials, by the sqlite3 calls).
log_written() {
  [ -f "$DB-wal" ] && [ "$(stat -c %s "$DB-wal")" -gt 1048576 ]
}

# A JSON list of $1 activity records starting on day $2 of June 2024.
bulk_body() {
  python3 - "$1" "$2" <<'EOF'
import json, sys
n, day = int(sys.argv[1]), int(sys.argv[2])
records = [{"start_time": "2024-06-%02d %02d:%02d:%02d.%06d+0000" % (day, i // 3600 % 24, i // 60 % 60, i % 60, i // 86400),
            "duration": 1, "distance_x": 0, "distance_y": 0, "strokes": 0, "scrolls": 0,
            "app": "editor", "title": "record %d of a long list, with a title of some length" % i}
           for i in range(n)]
json.dump(records, sys.stdout)
EOF
}

N=30000
start
INTERRUPTED=0
for TRIAL in 1 2 3 4 5; do
  bulk_body "$N" "$TRIAL" > "$WORK/bulk.json"
  BEFORE=$(rows)
  curl -s -o /dev/null -X POST -H 'Content-Type: application/json' \
    --data-binary @"$WORK/bulk.json" "$URL/api/Activity/bulk/" &
  CURL=$!
  EXTRA_PIDS=("$CURL")
  # Kill as soon as the transaction has begun to write.
  deadline=$((SECONDS + 60))
  while ! log_written && kill -0 "$CURL" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    sleep 0.001
  done
  WRITING=0
  if log_written && kill -0 "$CURL" 2>/dev/null; then WRITING=1; fi
  kill -9 "$PID"
  wait "$PID" 2>/dev/null || true
  wait "$CURL" 2>/dev/null || true
  CURL=
  EXTRA_PIDS=()

  start
  [ "$(sqlite3 "$DB" "PRAGMA integrity_check")" = ok ] || fail "trial $TRIAL: integrity check"
  AFTER=$(rows)
  [ "$AFTER" = "$BEFORE" ] || [ "$AFTER" = $((BEFORE + N)) ] \
    || fail "trial $TRIAL: $BEFORE rows before, $AFTER after a post of $N"
  # Cut short: the log held the transaction's pages and none of them counts.
  if [ "$WRITING" = 1 ] && [ "$AFTER" = "$BEFORE" ]; then INTERRUPTED=$((INTERRUPTED + 1)); fi
  echo "trial $TRIAL: writes cut short so far ${INTERRUPTED}, rows $BEFORE -> $AFTER"
  [ "$INTERRUPTED" -ge 2 ] && break
done
[ "$INTERRUPTED" -ge 1 ] || fail "no kill landed inside a write transaction"
grep -qi "readonly" "$WORK"/err.* && fail "a start met a read-only database"

# Quitting after serving requests leaves the server's side of each connection
# in TIME_WAIT; a start right after must still get the port.
for _ in 1 2 3; do curl -sf "$URL/api/" > /dev/null; done
kill -INT "$PID"
set +e; wait "$PID"; RC=$?; set -e
PID=
[ "$RC" = 0 ] || fail "exit code $RC after SIGINT"
start
kill -INT "$PID"
wait "$PID" || true
PID=
echo "crash restart: ok"

#!/usr/bin/env bash
# Posts records one by one and as a list, waits for every answer, then kills
# the program with SIGKILL while the records are still in the database's
# write-ahead log (not yet folded into the file): a start after it must find
# every answered record, on an intact database that keeps its log mode.
set -euo pipefail
BIN=$(readlink -f "$1")
source "$(dirname "$0")/kill_rig.sh"

record() {  # one activity record starting at second $1 of 2024-07-01 09:00 (+09:00)
  printf '{"start_time": "2024-07-01 09:%02d:%02d+0900", "duration": 1, "distance_x": 0, "distance_y": 0, "strokes": 1, "scrolls": 0, "app": "editor", "title": "record %d"}' \
    $(($1 / 60)) $(($1 % 60)) "$1"
}

post() {  # posts $2 to $1 and insists on 201
  local code
  code=$(curl -s -o /dev/null -w '%{http_code}' -X POST -H 'Content-Type: application/json' \
    --data-binary "$2" "$URL$1")
  [ "$code" = 201 ] || fail "POST $1 answered $code"
}

SINGLE=40
LIST=200
start
for i in $(seq 0 $((SINGLE - 1))); do post /api/Activity/ "$(record "$i")"; done
BODY="["
for i in $(seq $SINGLE $((SINGLE + LIST - 1))); do
  BODY+="$(record "$i")"
  [ "$i" -lt $((SINGLE + LIST - 1)) ] && BODY+=","
done
post /api/Activity/bulk/ "$BODY]"

# Every answer is in; the records must be in the log, not yet in the file.
[ -s "$DB-wal" ] || fail "no write-ahead log beside the database after the posts"
kill -9 "$PID"
wait "$PID" 2>/dev/null || true
PID=

start
ROWS=$(curl -sf "$URL/api/Activity/" | python3 -c 'import json, sys; print(len(json.load(sys.stdin)))')
[ "$ROWS" = $((SINGLE + LIST)) ] || fail "$ROWS records after the restart, $((SINGLE + LIST)) were answered"
kill -INT "$PID"
wait "$PID" || true
PID=
[ "$(sqlite3 "$DB" "PRAGMA integrity_check")" = ok ] || fail "integrity check"
[ "$(sqlite3 "$DB" "PRAGMA journal_mode")" = wal ] || fail "the database left write-ahead-log mode"
[ "$(sqlite3 "$DB" "SELECT count(*) FROM activities_activity")" = $((SINGLE + LIST)) ] \
  || fail "records lost after the quit"
echo "wal kill after posts: ok ($ROWS records kept)"

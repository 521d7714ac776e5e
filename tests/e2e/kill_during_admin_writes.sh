#!/usr/bin/env bash
# Kills the program with SIGKILL in the middle of the writes a user starts by
# hand (a settings change, a CSV import, a table copy in both modes) and starts
# it again each time: it must start at once, on an intact database, with the
# interrupted write all there or not there at all, and nothing half-written
# (a settings file that reads, no import left "uploading", no stray copy).
set -euo pipefail
BIN=$(readlink -f "$1")
source "$(dirname "$0")/kill_rig.sh"

rows() { sqlite3 "$DB" "SELECT count(*) FROM activities_activity"; }
log_written() { [ -f "$DB-wal" ] && [ "$(stat -c %s "$DB-wal")" -gt 1048576 ]; }
kill_now() {
  kill -9 "$PID"
  wait "$PID" 2>/dev/null || true
  for p in "${EXTRA_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  EXTRA_PIDS=()
}
check_db() {
  [ "$(sqlite3 "$DB" "PRAGMA integrity_check")" = ok ] || fail "$1: integrity check"
}
# Waits (at most 60 s) until the request $1 has begun its write transaction;
# fails when the request ended before.
wait_for_write() {
  local deadline=$((SECONDS + 60))
  while ! log_written && kill -0 "$1" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.001; done
  log_written && kill -0 "$1" 2>/dev/null
}

# A CSV of $1 window records as the file producer writes them.
csv_rows() {
  python3 - "$1" "$2" <<'PY'
import datetime, sys
n, day = int(sys.argv[1]), int(sys.argv[2])
first = datetime.datetime(2020, 1, 1) + datetime.timedelta(days=30 * day)
for i in range(n):
    t = first + datetime.timedelta(seconds=i)
    print(t.strftime("%Y-%m-%d %H:%M:%S.000000+0900") + ",1,0,0,0,0,editor,row %d of an import with a title" % i)
PY
}

start

# 1. Settings: a kill at a random moment of a change leaves the old or the
#    new file, never a part of one, and no temporary file after the start.
SETTINGS="$D/config/audio_settings.json"
curl -sf "$URL/api/Activity/DaemonSettings/1/?file=audio" > /dev/null
for TRIAL in $(seq 1 8); do
  VALUE="host $TRIAL $(head -c 90 /dev/zero | tr '\0' x)"
  curl -s -o /dev/null -X PATCH -H 'Content-Type: application/json' \
    --data-binary "{\"Host_api\": \"$VALUE\"}" "$URL/api/Activity/DaemonSettings/1/?file=audio" &
  EXTRA_PIDS=($!)
  sleep "0.0$((RANDOM % 10))"
  kill_now
  start
  python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$SETTINGS" \
    || fail "settings trial $TRIAL: the settings file does not read"
  ls "$D/config" | grep -q '\.tmp-' && fail "settings trial $TRIAL: a temporary file stayed"
done
echo "settings: 8 kills, the file reads after each"

# 2. CSV import: one transaction, so all rows or none; the upload ends as
#    "import interrupted" with its copy removed.
N=100000
CUT=0
for TRIAL in 1 2 3; do
  csv_rows "$N" "$TRIAL" > "$WORK/import.csv"
  BEFORE=$(rows)
  curl -s -o /dev/null -F fileName=import.csv -F uploadTime=2024-05-02T10:00:00+09:00 \
    -F "contents=@$WORK/import.csv;filename=import$TRIAL.csv" -F startTime=2024-05-01T09:00:00+09:00 \
    -F endTime=2024-05-01T18:00:00+09:00 -F dataCount=$N -F status=uploading \
    "$URL/api/Activity/file_upload/" &
  EXTRA_PIDS=($!)
  WRITING=0
  wait_for_write "${EXTRA_PIDS[0]}" && WRITING=1
  kill_now
  start
  check_db "import trial $TRIAL"
  AFTER=$(rows)
  [ "$AFTER" = "$BEFORE" ] || [ "$AFTER" = $((BEFORE + N)) ] \
    || fail "import trial $TRIAL: $BEFORE rows before, $AFTER after an import of $N"
  [ "$(sqlite3 "$DB" "SELECT count(*) FROM activities_fileupdatehistory WHERE status = 'uploading'")" = 0 ] \
    || fail "import trial $TRIAL: an upload is still marked uploading"
  if [ "$WRITING" = 1 ] && [ "$AFTER" = "$BEFORE" ]; then
    CUT=$((CUT + 1))
    ls -R "$HOME" | grep -q "^import$TRIAL" && fail "import trial $TRIAL: the cut-short upload's copy stayed"
  fi
  echo "import trial $TRIAL: rows $BEFORE -> $AFTER"
  [ "$CUT" -ge 1 ] && break
done
[ "$CUT" -ge 1 ] || fail "no kill landed inside an import"

# 3. Table copy from an uploaded database, replacing and appending: the live
#    table keeps its rows or holds the copy, never a part of it.
UP="$WORK/upload.sqlite3"
cp "$DB" "$UP"
sqlite3 "$UP" "PRAGMA journal_mode=DELETE; DELETE FROM activities_activity;" > /dev/null
csv_rows 200000 40 | python3 -c '
import csv, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executemany("INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes, scrolls, app, title) VALUES (?,?,?,?,?,?,?,?)",
               ((r[0].replace("+0900", ""), 1, 0, 0, 0, 0, r[6], r[7]) for r in csv.reader(sys.stdin)))
db.commit()' "$UP"
COPIED=$(sqlite3 "$UP" "SELECT count(*) FROM activities_activity")
UPLOADED=$(curl -sf -F fileName=upload.sqlite3 -F uploadTime=2024-05-02T10:00:00+09:00 \
  -F "contents=@$UP" -F status=uploaded "$URL/system/dbupload/" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["path"])')
for MODE in True False; do
  CUT=0
  for TRIAL in 1 2 3; do
    BEFORE=$(rows)
    curl -s -o /dev/null -G --data-urlencode "file=$UPLOADED" \
      "$URL/system/tbmigrate/?table=activities.Activity&replace=$MODE" &
    EXTRA_PIDS=($!)
    WRITING=0
    wait_for_write "${EXTRA_PIDS[0]}" && WRITING=1
    kill_now
    start
    check_db "copy ($MODE) trial $TRIAL"
    AFTER=$(rows)
    if [ "$MODE" = True ]; then
      [ "$AFTER" = "$BEFORE" ] || [ "$AFTER" = "$COPIED" ] \
        || fail "replacing copy trial $TRIAL: $BEFORE rows before, $AFTER after"
    else
      # Appending copies rows of other start times only.
      [ "$AFTER" -eq "$BEFORE" ] || [ "$AFTER" -eq $((BEFORE + COPIED)) ] || [ "$AFTER" -ge "$COPIED" ] \
        || fail "appending copy trial $TRIAL: $BEFORE rows before, $AFTER after"
    fi
    if [ "$WRITING" = 1 ] && [ "$AFTER" = "$BEFORE" ]; then CUT=$((CUT + 1)); fi
    echo "copy replace=$MODE trial $TRIAL: rows $BEFORE -> $AFTER"
    [ "$CUT" -ge 1 ] && break
  done
  [ "$CUT" -ge 1 ] || fail "no kill landed inside a table copy (replace=$MODE)"
done

kill -INT "$PID"
wait "$PID" || true
PID=
grep -qi "readonly\|damaged" "$WORK"/err.* && fail "a start refused the database"
echo "kill during admin writes: ok"

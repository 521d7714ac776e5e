#!/usr/bin/env bash
# Kills the program with SIGKILL while its start carries a database of the
# oldest schema version (200,000 window records) over to the current one, then
# starts it again: after each kill the database file is intact and either the
# old file as it was or the migrated one with every row; the next start
# carries it over (again) and answers, with every row of every table there.
set -euo pipefail
BIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/kill_rig.sh"

ROWS=${VK_MIGRATION_ROWS:-200000}
OLD="$WORK/old.sqlite3"
python3 "$HERE/make_old_database.py" "$OLD" "$ROWS"
FINGERPRINT=$(python3 "$HERE/make_old_database.py" --fingerprint-sql)
fingerprint() { sqlite3 "$1" "$FINGERPRINT"; }
EXPECT=$(fingerprint "$OLD")
version() {
  sqlite3 "$DB" "SELECT value FROM system_vkmeta WHERE key = 'schema_version'" 2>/dev/null || echo 0
}
check_db() {
  [ "$(sqlite3 "$DB" "PRAGMA integrity_check")" = ok ] || fail "$1: integrity check"
}
kill_now() {
  kill -9 "$PID"
  wait "$PID" 2>/dev/null || true
  PID=
}
# Bytes written into the data folder's database files beyond the old file.
OLD_SIZE=$(stat -c %s "$OLD")
written() {
  local total
  total=$(find "$D" -maxdepth 1 -type f -name 'db.*' -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
  echo $((total - OLD_SIZE))
}

# Trial N kills once the migration has written THRESHOLDS[N] bytes, or at
# once when the start ended first (then the migration was done).
THRESHOLDS=(1 $((1 + RANDOM % 4))000000 $((10 + RANDOM % 10))000000)
CUT=0
for TRIAL in 0 1 2; do
  rm -rf "$D"/db.*
  cp "$OLD" "$DB"
  RUN=$((RUN + 1))
  "$BIN" --headless --no-watchers > "$WORK/out.$RUN" 2> "$WORK/err.$RUN" &
  PID=$!
  deadline=$((SECONDS + 180))
  until [ "$(written)" -ge "${THRESHOLDS[$TRIAL]}" ]; do
    kill -0 "$PID" 2>/dev/null || fail "trial $TRIAL: the start ended: $(cat "$WORK/err.$RUN")"
    curl -sf "$URL/api/" > /dev/null 2>&1 && break
    [ $SECONDS -lt $deadline ] || fail "trial $TRIAL: no migration under way after 180 s"
    sleep 0.01
  done
  BUILT=$(written)
  kill_now
  check_db "trial $TRIAL, after the kill"
  V=$(version)
  case "$V" in
    0) CUT=$((CUT + 1)); WHAT="the old file" ;;
    3) WHAT="the migrated file" ;;
    *) fail "trial $TRIAL: schema version '$V' after the kill" ;;
  esac
  [ "$(fingerprint "$DB")" = "$EXPECT" ] || fail "trial $TRIAL: $WHAT lacks rows after the kill"
  echo "trial $TRIAL: killed with $BUILT bytes written; $WHAT is intact"

  start 180
  check_db "trial $TRIAL, after the next start"
  [ "$(version)" = 3 ] || fail "trial $TRIAL: not migrated by the next start"
  [ ! -e "$DB.migrating" ] || fail "trial $TRIAL: the unfinished file stayed"
  kill -INT "$PID"
  wait "$PID" || true
  PID=
  [ "$(fingerprint "$DB")" = "$EXPECT" ] || fail "trial $TRIAL: the migrated file lacks rows"
  BACKUPS=("$D"/db.bak_*)
  [ "${#BACKUPS[@]}" = 1 ] || fail "trial $TRIAL: ${#BACKUPS[@]} backups"
  echo "trial $TRIAL: migrated on the next start, every row there"
done
[ "$CUT" -ge 2 ] || fail "only $CUT of 3 kills landed inside a migration"
[ "$(fingerprint "${BACKUPS[0]}")" = "$EXPECT" ] || fail "the backup is not the old file"
grep -qi "readonly\|damaged\|cannot be read" "$WORK"/err.* && fail "a start refused the database"
echo "kill during migration: ok"

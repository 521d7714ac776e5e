#!/usr/bin/env bash
# The real program in stand-alone mode, in log-in mode, delivering to
# ve-karo-server on a throw-away PostgreSQL cluster, on an Xvfb desktop with
# openbox: a window switch becomes a record of the user's, which the user then
# reads back through the server's analyses; a wrong password stores nothing.
#   team_stand_alone.sh VE_KARO VE_KARO_SERVER X_TEST_WINDOW
set -euo pipefail
BIN=$(readlink -f "$1")
SERVER=$(readlink -f "$2")
X_TEST_WINDOW=$(readlink -f "$3")
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/x11_rig.sh"
need_tools Xvfb openbox xdotool xdpyinfo xprop curl python3
source "$HERE/../team/pg_bin.sh"
PSQL=$PG_BIN/psql
[[ -x $PSQL ]] || { echo "no PostgreSQL server is installed" >&2; exit 77; }

PG=/tmp/vk-team-e2e-pg-$$
stop_pg() {
  local rc=$?
  rig_cleanup
  "$HERE/../team/pg_cluster.sh" stop "$PG"
  exit "$rc"
}
trap stop_pg EXIT
CONNINFO=$("$HERE/../team/pg_cluster.sh" start "$PG")
sql() { "$PSQL" "$CONNINFO" -qAt -c "$1"; }

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$WORK/server.ini" <<INI
[server]
port = $PORT
database = $CONNINFO
secure_cookies = false
INI
for u in alice bob; do echo "pw-Secret-42" | "$SERVER" --config "$WORK/server.ini" user add "$u" >/dev/null; done
bg "$SERVER" --config "$WORK/server.ini" 2>"$WORK/server.err"
BASE=http://127.0.0.1:$PORT/vx/
csrf_up() { curl -sf -o /dev/null "${BASE}account/csrf/"; }
wait_until 30 csrf_up || fail "ve-karo-server did not start: $(cat "$WORK/server.err")"

start_x
# One stand-alone run signed in as `user` with `password`, in its own home.
run_watchers() {
  local home=$1 user=$2 password=$3
  mkdir -p "$home/.ve-karo/config" "$WORK/cwd"
  cat >"$home/.ve-karo/config/config.ini" <<INI
[DEFAULT]
Ev_producer_class = HttpEventProducer
Post_url = $BASE
User_name = $user
Password = $password
Time_zone = Asia/Tokyo
INI
  (cd "$WORK/cwd" && HOME=$home exec "$BIN" --stand-alone) >"$home/out" 2>&1 &
  RIG_PIDS+=("$!")
}
records_of() { sql "SELECT count(*) FROM activities_activity a JOIN vk_user u ON u.id = a.user_id WHERE u.name = '$1'"; }
has_records() { [[ $(records_of "$1") -ge $2 ]]; }

open_window "Editor One" --size 600x400
run_watchers "$WORK/alice" alice pw-Secret-42
run_watchers "$WORK/mallory" bob wrong-password
WATCHERS=${RIG_PIDS[-2]}
session_started() { [[ $(sql "SELECT count(*) FROM vk_session") -ge 1 ]]; }
wait_until 60 session_started || fail "the watchers did not log in: $(cat "$WORK/alice/out")"
# The window watcher polls once its input listeners are up (as in the desktop's test).
listening() { grep -q "listening to the keyboard" "$WORK/alice/.ve-karo/logs/daemon.log" 2>/dev/null; }
wait_until 60 listening || fail "the window watcher did not start: $(cat "$WORK/alice/out")"
open_window "Editor Two" --size 600x400
wait_until 60 has_records alice 1 || fail "no record of Editor One reached the server: $(tail -30 "$WORK/alice/.ve-karo/logs/daemon.log")"
# Both runs saw Editor One; only the one with the right password (alice, not bob) delivered it.
titles=$(sql "SELECT string_agg(DISTINCT title, ',') FROM activities_activity")
[[ $titles == "Editor One" ]] || fail "stored titles: $titles"
[[ $(sql "SELECT count(*) FROM activities_activity") == 1 ]] || fail "stored twice or by the wrong password"

# The user reads their own analyses.
JAR=$WORK/jar
token=$(curl -sf -c "$JAR" -D - -o /dev/null "${BASE}account/csrf/" | tr -d '\r' | awk 'tolower($1) == "x-csrftoken:" { print $2 }')
code=$(curl -s -b "$JAR" -c "$JAR" -o /dev/null -w '%{http_code}' -H "X-CSRFToken: $token" \
  -H 'Content-Type: application/json' -d '{"username": "alice", "password": "pw-Secret-42"}' \
  "${BASE}account/api-login/")
[[ $code == 200 ]] || fail "log-in answered $code"
merged=$(curl -sf -b "$JAR" "${BASE}api/Activity/merged_event/?merged_item=title")
python3 - "$merged" <<'PY' || fail "merged_event answered $merged"
import json, sys
records = json.loads(sys.argv[1])
assert [r["title"] for r in records] == ["Editor One"], records
assert records[0]["app"] == "x_test_window", records
PY

kill -INT "$WATCHERS"
wait_until 20 gone "$WATCHERS" || fail "the stand-alone run did not end on SIGINT"
echo "team stand-alone end-to-end: ok"

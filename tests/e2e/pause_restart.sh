#!/usr/bin/env bash
# A pause of recording survives a restart of the program, an orderly one
# (SIGINT) and a crash (SIGKILL), and the recording state follows the
# watchers: set from the dashboard's endpoint, read back after each start.
set -euo pipefail
BIN=$(readlink -f "$1")
WORK=$(mktemp -d)
PID=
cleanup() { [ -n "$PID" ] && kill -9 "$PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../testing/wait_until.sh"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

export HOME="$WORK/home"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME/.ve-karo" "$WORK/cwd"
PORT=$(free_port)
printf '{"port": %s}' "$PORT" > "$HOME/.ve-karo/my_app_config.json"
API="http://127.0.0.1:$PORT/api/ext/recording/"
ORIGIN="Origin: http://127.0.0.1:$PORT"

start() {
  cd "$WORK/cwd"
  "$BIN" --headless > "$WORK/out" 2> "$WORK/err" &
  PID=$!
  cd - > /dev/null
  wait_until 60 curl -sf -o /dev/null "$API" || fail "no answer; stderr: $(cat "$WORK/err")"
}
member() { python3 -c 'import json,sys; v=json.load(sys.stdin).get(sys.argv[1]); print("" if v is None else v)' "$1"; }
state() { curl -sf "$API" | member state; }
state_is() { [ "$(state)" = "$1" ]; }

start
# The watchers start five seconds after the server.
wait_until 30 state_is recording || fail "state $(state) instead of recording"
curl -sf -X POST -H "$ORIGIN" -H 'Content-Type: application/json' -d '{"length":"1h"}' "$API" \
  > "$WORK/paused.json" || fail "the pause was refused"
UNTIL=$(member paused_until < "$WORK/paused.json")
[ "$(member state < "$WORK/paused.json")" = paused ] || fail "not paused: $(cat "$WORK/paused.json")"
LEFT=$(member seconds_left < "$WORK/paused.json")
(( LEFT > 3590 && LEFT <= 3600 )) || fail "seconds left: $LEFT"
BAD=$(curl -s -o /dev/null -w '%{http_code}' -X POST -H "$ORIGIN" -H 'Content-Type: application/json' \
  -d '{"length":"3h"}' "$API")
[ "$BAD" = 400 ] || fail "an unknown length answered $BAD"

kill -INT "$PID"; wait "$PID" || fail "exit code $? after SIGINT"; PID=

start
wait_until 30 state_is paused || fail "after a restart: $(curl -s "$API")"
[ "$(curl -sf "$API" | member paused_until)" = "$UNTIL" ] || fail "another deadline after a restart"

kill -9 "$PID"; wait "$PID" 2>/dev/null || true; PID=
start
wait_until 30 state_is paused || fail "after a crash: $(curl -s "$API")"
[ "$(curl -sf "$API" | member paused_until)" = "$UNTIL" ] || fail "another deadline after a crash"

curl -sf -X DELETE -H "$ORIGIN" "$API" > "$WORK/resumed.json" || fail "resume refused"
[ "$(member state < "$WORK/resumed.json")" = recording ] || fail "resume: $(cat "$WORK/resumed.json")"
kill -INT "$PID"; wait "$PID" || fail "exit code $? after SIGINT"; PID=
echo "pause across restarts: ok"

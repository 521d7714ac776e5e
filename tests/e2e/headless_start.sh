#!/usr/bin/env bash
# Starts the program headless against an empty home folder, checks what it
# installed and that it answers, then ends it with SIGINT.
set -euo pipefail
BIN=$(readlink -f "$1")
WORK=$(mktemp -d)
PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../testing/wait_until.sh"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

export HOME="$WORK/home"
mkdir -p "$HOME/.ve-karo" "$WORK/cwd"
PORT=$(free_port)
printf '{"port": %s}' "$PORT" > "$HOME/.ve-karo/my_app_config.json"

cd "$WORK/cwd"
"$BIN" --headless --no-watchers > "$WORK/out" 2> "$WORK/err" &
PID=$!; PIDS+=("$PID")
wait_until 30 curl -sf -o "$WORK/root.json" "http://127.0.0.1:$PORT/api/" \
  || fail "the server on port $PORT does not answer; stderr: $(cat "$WORK/err")"
grep -q "\"Activity\":\"http://127.0.0.1:$PORT/api/Activity/\"" "$WORK/root.json" \
  || fail "GET /api/ answered: $(cat "$WORK/root.json" 2>/dev/null)"

D="$HOME/.ve-karo"
[ "$(sqlite3 "$D/db.sqlite3" "SELECT value FROM system_vkmeta WHERE key='schema_version'")" = 3 ] \
  || fail "schema version"
[ -f "$D/config/audio_settings.json" ] || fail "no audio settings file"
grep -q -- "- VeKaro - INFO - ------Ve-Karo start-----" "$D/logs/daemon.log" || fail "no start line"

kill -INT "$PID"
set +e; wait "$PID"; RC=$?; set -e
[ "$RC" = 0 ] || fail "exit code $RC after SIGINT; stderr: $(cat "$WORK/err")"
grep -q "Quit programs." "$WORK/out" || fail "no quit line"

# A taken port ends a headless run with exit code 1 and names the port and the port file.
# The stand-in binds as servers do, with SO_REUSEADDR: the connections the
# program closed above linger on the port in TIME_WAIT.
python3 -c 'import socket,sys,time; s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1",int(sys.argv[1]))); s.listen(); time.sleep(30)' "$PORT" &
STAND_IN=$!; PIDS+=("$STAND_IN")
taken_or_given_up() { port_accepts "$PORT" || ! kill -0 "$STAND_IN"; }
wait_until 30 taken_or_given_up
port_accepts "$PORT" || fail "the stand-in did not take port $PORT"
set +e; timeout 20 "$BIN" --headless --no-watchers > /dev/null 2> "$WORK/err2"; RC=$?; set -e
[ "$RC" = 1 ] || fail "exit code $RC with the port taken"
grep -q "$PORT" "$WORK/err2" && grep -q "my_app_config.json" "$WORK/err2" \
  || fail "stderr does not name the port and file: $(cat "$WORK/err2")"
echo "headless start: ok"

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

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

export HOME="$WORK/home"
mkdir -p "$HOME/.ve-karo" "$WORK/cwd"
PORT=$(free_port)
printf '{"port": %s}' "$PORT" > "$HOME/.ve-karo/my_app_config.json"

cd "$WORK/cwd"
"$BIN" --headless --no-watchers > "$WORK/out" 2> "$WORK/err" &
PID=$!; PIDS+=("$PID")
for _ in $(seq 1 100); do
  curl -sf "http://127.0.0.1:$PORT/api/" > "$WORK/root.json" 2>/dev/null && break
  sleep 0.1
done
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
# The listener sets SO_REUSEADDR, as servers do: the run above may have left
# its side of a connection in TIME_WAIT on the port. The start waits until it
# listens.
python3 -c 'import socket,sys,time; s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1",int(sys.argv[1]))); s.listen(); open(sys.argv[2], "w").close(); time.sleep(30)' "$PORT" "$WORK/listening" &
PIDS+=("$!")
for _ in $(seq 1 100); do [ -e "$WORK/listening" ] && break; sleep 0.1; done
[ -e "$WORK/listening" ] || fail "the other program could not listen on $PORT"
set +e; timeout 20 "$BIN" --headless --no-watchers > /dev/null 2> "$WORK/err2"; RC=$?; set -e
[ "$RC" = 1 ] || fail "exit code $RC with the port taken"
grep -q "$PORT" "$WORK/err2" && grep -q "my_app_config.json" "$WORK/err2" \
  || fail "stderr does not name the port and file: $(cat "$WORK/err2")"
echo "headless start: ok"

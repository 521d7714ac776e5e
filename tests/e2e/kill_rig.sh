# Shared by the kill tests: a scratch home with its own port, and start(),
# which runs `ve-karo --headless --no-watchers` and waits until it answers.
#
#   BIN=... ; source "$(dirname "$0")/kill_rig.sh"
#
# Sets WORK, HOME, D (data dir), DB, PORT, URL, PID (the running program) and
# EXTRA_PIDS (more processes to kill on exit, filled in by the caller); the
# scratch folder is removed on exit.
WORK=$(mktemp -d)
PID=
EXTRA_PIDS=()
cleanup() {
  for p in "$PID" "${EXTRA_PIDS[@]}"; do [ -n "$p" ] && kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

export HOME="$WORK/home"
D="$HOME/.ve-karo"
DB="$D/db.sqlite3"
mkdir -p "$D" "$WORK/cwd"
PORT=$(free_port)
printf '{"port": %s}' "$PORT" > "$D/my_app_config.json"
URL="http://127.0.0.1:$PORT"
cd "$WORK/cwd"

# Starts the program and waits until it answers; a start that takes more than
# ten seconds (or the seconds given) or ends the process fails the test.
RUN=0
start() {
  local limit=${1:-10}
  RUN=$((RUN + 1))
  "$BIN" --headless --no-watchers > "$WORK/out.$RUN" 2> "$WORK/err.$RUN" &
  PID=$!
  local deadline=$((SECONDS + limit))
  until curl -sf "$URL/api/" > /dev/null 2>&1; do
    kill -0 "$PID" 2>/dev/null || fail "start $RUN ended: $(cat "$WORK/err.$RUN")"
    [ $SECONDS -lt $deadline ] || fail "start $RUN did not answer within $limit s"
    sleep 0.05
  done
}

#!/usr/bin/env bash
# Starts the program in stand-alone mode against an empty home folder, checks
# that it created the watcher configuration owner-only and built file
# producers from it, then ends it with SIGINT.
set -euo pipefail
BIN=$(readlink -f "$1")
WORK=$(mktemp -d)
PID=
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../testing/wait_until.sh"

export HOME="$WORK/home"
D="$HOME/.ve-karo"
mkdir -p "$D/config" "$WORK/cwd"
# An older configuration: file delivery, with a comment of its own.
printf '[DEFAULT]\n# mine\nEv_producer_class = FileEventProducer\nFile_rotate = day\n' \
  > "$D/config/config.ini"

cd "$WORK/cwd"
"$BIN" --stand-alone > "$WORK/out" 2> "$WORK/err" &
PID=$!
# The start line, or the end of a run that failed to start.
started_or_ended() { grep -q "stand-alone: settings from" "$WORK/out" || ! kill -0 "$PID"; }
wait_until 30 started_or_ended || fail "no start line after 30 s; stderr: $(cat "$WORK/err")"
grep -q "stand-alone: settings from $D/config/config.ini" "$WORK/out" \
  || fail "no start line; stdout: $(cat "$WORK/out"); stderr: $(cat "$WORK/err")"

C="$D/config/config.ini"
[ "$(stat -c %a "$C")" = 600 ] || fail "config.ini mode $(stat -c %a "$C")"
grep -q '^# mine$' "$C" || fail "the file's own comment is gone"
grep -q '^\[Audio\]$' "$C" || fail "no [Audio] section added"
ls "$D/config/data/" | grep -q '^vx-[0-9-]*\.csv$' || fail "no window CSV file"
ls "$D/config/data/" | grep -q '^vx-audio-[0-9-]*\.csv$' || fail "no audio CSV file"
grep -q -- "- VeKaro - INFO - ------Ve-Karo stand-alone start-----" "$D/logs/daemon.log" \
  || fail "no start line in the log"
[ ! -e "$D/db.sqlite3" ] || fail "a database was installed"

kill -INT "$PID"
set +e; wait "$PID"; RC=$?; set -e
PID=
[ "$RC" = 0 ] || fail "exit code $RC after SIGINT; stderr: $(cat "$WORK/err")"

# A configuration that cannot work ends the start with a message.
sed -i 's/^Encoding = .*/Encoding = no-such-encoding/' "$C"
set +e; "$BIN" --stand-alone > /dev/null 2> "$WORK/err2"; RC=$?; set -e
[ "$RC" = 1 ] || fail "exit code $RC with a bad encoding"
grep -q "no-such-encoding" "$WORK/err2" || fail "stderr: $(cat "$WORK/err2")"
echo "stand-alone start: ok"

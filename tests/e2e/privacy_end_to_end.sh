#!/usr/bin/env bash
# Privacy rules at work in the real program on an Xvfb desktop: a window
# whose title a rule redacts and one whose title a rule omits are in front,
# typed into and heard (a tone on a null sink), first with `ve-karo
# --headless` posting to its own server, then with `ve-karo --stand-alone`
# writing CSV files. The redacted window is stored under the rule's text, the
# omitted one as a blank period, the audio stretch under the rule's text; and
# afterwards no byte of either title, in UTF-8 or in any escaped form a log,
# JSON or a URL would use, is in the database, its write-ahead log, the
# delivery queue, daemon.log, server.log or the CSV files.
#   privacy_end_to_end.sh VE_KARO X_TEST_WINDOW
set -euo pipefail
BIN=$(readlink -f "$1")
X_TEST_WINDOW=$(readlink -f "$2")
source "$(dirname "$0")/x11_rig.sh"
need_tools Xvfb openbox xdotool xdpyinfo xprop pulseaudio paplay pactl sox sqlite3 curl python3

# Each secret has an ASCII token of its own, which reads the same in every
# escaped form, and Japanese words, whose escapes are looked for too.
REDACTED="Omega-7731 顧客リスト"
OMITTED="極秘会議 Sigma-5520"

start_x
start_pulse
program_home
API="http://127.0.0.1:$PORT"
type_into_front() { xdotool type --delay 20 "notes"; }
# A test window titled $1 in front, found by its class $2 (a title in
# Japanese is not matched reliably by the window search).
front() {
  if [[ -z ${OPENED[$2]:-} ]]; then
    bg "$X_TEST_WINDOW" --title "$1" --class "$2" --size 600x400
    OPENED[$2]=1
  fi
  bring_to_front --class "^$2\$" >/dev/null || fail "window '$1' did not come to the front"
}
declare -A OPENED
# Plays a tone of $1 seconds into the null sink and waits for its end.
tone() {
  sox -n -r 44100 -c 2 -b 16 "$WORK/tone.wav" synth "$1" sine 440 vol 0.3
  paplay -d nullsink "$WORK/tone.wav"
}

# ---- the program with its server ---------------------------------------------
front "Editor One" vk-one
cd "$WORK/cwd"
bg "$BIN" --headless >"$WORK/out" 2>"$WORK/err"
VK=${RIG_PIDS[-1]}
wait_until 60 logged "ActionRecorder - DEBUG - listening to the keyboard" \
  || fail "the watchers did not start: $(cat "$WORK/err")"
rule() {
  curl -sf -H 'Content-Type: application/json' -d "$1" "$API/api/ext/privacy/rules/" >/dev/null \
    || fail "the rule $1 was refused"
}
rule '{"name": "customers", "title_pattern": "Omega-7731", "action": "redact"}'
rule '{"name": "meetings", "title_pattern": "極秘会議", "action": "omit"}'
# The watchers read the rules when the file changes; a poll a second.
sleep_until_reloaded() { [[ -f $D/config/privacy_rules.json ]]; }
wait_until 10 sleep_until_reloaded || fail "no rules file"

# Each window stays in front until the watcher has stored the one before it,
# so every one is sampled.
stored() {
  wait_sql "SELECT app || '|' || title FROM activities_activity WHERE title = '$1'" 60 \
    || fail "no record titled $1: $(sql 'SELECT app, title FROM activities_activity')"
}
front "$REDACTED" vk-redacted
type_into_front
stored "Editor One" >/dev/null
front "$OMITTED" vk-omitted
type_into_front
row=$(stored "非公開")
[[ $row == "x_test_window|非公開" ]] || fail "the redacted window stored as $row"
tone 3
front "Editor Two" vk-two
type_into_front
wait_sql "SELECT id FROM activities_activity WHERE app = 'blank'" 60 >/dev/null \
  || fail "the omitted window left no blank period: $(sql 'SELECT app, title FROM activities_activity')"
front "Editor One" vk-one
stored "Editor Two" >/dev/null
audio=$(wait_sql "SELECT start_app || '|' || start_title || '|' || ifnull(longest_title, '')
  FROM activities_audioactivity" 60) \
  || fail "no audio record: $(tail -5 "$D/logs/daemon.log")"
[[ $audio == "非公開|非公開|"* ]] || fail "the audio record is labelled $audio"
kill -INT "$VK"
wait_until 30 gone "$VK" || fail "the program did not stop"

# ---- the stand-alone watchers writing CSV files ------------------------------
mkdir -p "$D/config" "$WORK/csv"
cat >"$D/config/config.ini" <<INI
[DEFAULT]
Ev_producer_class = FileEventProducer
Data_file_path = $WORK/csv/
INI
bg "$BIN" --stand-alone >"$WORK/out-stand-alone" 2>"$WORK/err-stand-alone"
SA=${RIG_PIDS[-1]}
wait_until 60 grep -q "listening to the keyboard" "$D/logs/daemon.log" || fail "stand-alone did not start"
csv_has() { cat "$WORK"/csv/* 2>/dev/null | grep -q -- "$1"; }
csv_wait() { wait_until 60 csv_has "$1" || fail "no CSV record with $1: $(ls -R "$WORK/csv"; cat "$WORK"/csv/* 2>/dev/null)"; }
front "$REDACTED" vk-redacted
type_into_front
csv_wait "Editor One"
front "$OMITTED" vk-omitted
type_into_front
csv_wait "非公開"
front "Editor Three" vk-three
type_into_front
csv_wait "blank"
front "Editor One" vk-one
csv_wait "Editor Three"
kill -INT "$SA"
wait_until 30 gone "$SA" || fail "stand-alone did not stop"

# ---- no byte of either title anywhere -------------------------------------------
python3 - "$D" "$WORK/csv" "$REDACTED" "$OMITTED" <<'PY' || fail "a title left a trace"
import os, sys, urllib.parse
roots, secrets = sys.argv[1:3], sys.argv[3:]
words = set()
for s in secrets:
    words.update(w for w in s.split() if w)
forms = set()
for w in words:
    forms.add(w.encode())
    if not w.isascii():
        forms.add(''.join(f'\\u{ord(c):04x}' for c in w).encode())
        forms.add(''.join(f'\\u{ord(c):04X}' for c in w).encode())
        forms.add(urllib.parse.quote(w).encode())
        forms.add(urllib.parse.quote(w).lower().encode())
        forms.add(w.encode('utf-16-le'))
files = []
for root in roots:
    for d, _, names in os.walk(root):
        files += [os.path.join(d, n) for n in names]
want = [f for f in files if os.path.basename(f).startswith(('db.sqlite3', 'daemon.log', 'server.log'))
        or '/queue/' in f or f.startswith(roots[1])]
kinds = {'db': any('db.sqlite3' in f for f in want), 'daemon.log': any('daemon.log' in f for f in want),
         'server.log': any('server.log' in f for f in want), 'csv': any(f.startswith(roots[1]) for f in want)}
missing = [k for k, v in kinds.items() if not v]
if missing:
    print('nothing to look at for:', missing); sys.exit(1)
bad = 0
for f in want:
    data = open(f, 'rb').read()
    for form in forms:
        if form in data:
            print(f'{f}: holds {form!r}'); bad = 1
print(f'{len(want)} files, {len(forms)} forms looked for:', ' '.join(sorted(os.path.relpath(f, os.path.dirname(roots[0])) for f in want)))
sys.exit(bad)
PY
echo "PASS: redacted and omitted titles reach no file of the program"

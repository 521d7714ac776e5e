# Shared by the end-to-end scripts that need a desktop: a scratch folder, an
# Xvfb display with openbox, optionally a PulseAudio server with a null sink;
# everything started here is stopped by PID on exit.
#
#   source x11_rig.sh; need_tools TOOL...; start_x; start_pulse; program_home
#
# need_tools ends the script with code 77 (skipped) when a tool is missing.

source "$(dirname "${BASH_SOURCE[0]}")/../testing/wait_until.sh"

WORK=$(mktemp -d)
RIG_PIDS=()
rig_cleanup() {
  local p
  for ((i = ${#RIG_PIDS[@]} - 1; i >= 0; i--)); do
    p=${RIG_PIDS[i]}
    kill "$p" 2>/dev/null || true
    wait_until 5 gone "$p" || true
  done
  if [[ -n ${PULSE_PID:-} ]]; then kill "$PULSE_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap rig_cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
gone() { ! kill -0 "$1" 2>/dev/null; }

need_tools() {
  local t
  for t in "$@"; do
    if ! command -v "$t" >/dev/null 2>&1; then
      echo "SKIP: $t is not installed (scripts/install-deps.sh --test installs it)"
      exit 77
    fi
  done
}

# Runs "$@" in the background and remembers its PID for the clean-up.
bg() { "$@" & RIG_PIDS+=("$!"); }

start_x() {
  local n
  for n in $(seq 90 140); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    bg Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1
    export DISPLAY=":$n"
    wait_until 30 display_up_or_server_gone
    # Another X server on that number (one in another root shares the
    # abstract socket) makes ours fail while the display answers.
    xdpyinfo >/dev/null 2>&1 && ! gone "${RIG_PIDS[-1]}" && break
    unset DISPLAY
  done
  [[ -n ${DISPLAY:-} ]] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  bg openbox --sm-disable >"$WORK/openbox.log" 2>&1
  wait_until 30 wm_running || fail "openbox did not start: $(cat "$WORK/openbox.log")"
}
display_up_or_server_gone() { xdpyinfo || gone "${RIG_PIDS[-1]}"; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

# A PulseAudio server of our own, its files under $WORK.
start_pulse() {
  mkdir -p -m 700 "$WORK/pa-run" "$WORK/pa-home"
  export XDG_RUNTIME_DIR="$WORK/pa-run"
  HOME="$WORK/pa-home" pulseaudio -D --system=false --exit-idle-time=-1 --disallow-exit -n \
    --load="module-null-sink sink_name=nullsink" --load="module-native-protocol-unix auth-anonymous=1" \
    --log-target="file:$WORK/pulse.log" || fail "pulseaudio did not start"
  PULSE_PID=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
}

# True once the window manager names window $1 the active window. Until then
# it asks again: to map the window while it is not shown (openbox loses map
# requests made while it starts up, after it already claims to be running),
# or to activate it (xdotool's windowactivate --sync gives up silently while
# no window is active).
in_front() {
  if ! xwininfo -id "$1" | grep -q "Map State: IsViewable"; then
    xdotool windowmap "$1"
    return 1
  fi
  [[ $(xdotool getactivewindow) == "$1" ]] && return 0
  xdotool windowactivate "$1"
  return 1
}

# Waits for the window that `xdotool search ARGS...` finds, then until it is
# shown and active. Prints its id.
bring_to_front() {
  local id
  id=$(timeout 30 xdotool search --sync "$@" 2>/dev/null | head -1)
  [[ -n $id ]] && wait_until 30 in_front "$id" && echo "$id"
}

# Starts a test window and waits until the window manager makes it active.
open_window() {
  local title=$1
  shift
  bg "$X_TEST_WINDOW" --title "$title" "$@"
  bring_to_front --name "^$title\$" >/dev/null || fail "window '$title' did not come to the front"
}

# The state PulseAudio gives the null sink: RUNNING while a stream plays into
# it, IDLE or SUSPENDED otherwise.
sink_state() { pactl list short sinks | awk '$2 == "nullsink" { print $NF }'; }
sink_running() { [[ $(sink_state) == RUNNING ]]; }
sink_idle() { [[ $(sink_state) == IDLE || $(sink_state) == SUSPENDED ]]; }

# The program's home for a test: HOME in the work folder, D its data
# directory, PORT a free port written where the program reads it, and
# helpers that read its database (sql, wait_sql QUERY SECONDS) and its log
# (logged TEXT). The program is best started from "$WORK/cwd".
program_home() {
  export HOME="$WORK/home"
  D="$HOME/.ve-karo"
  mkdir -p "$D" "$WORK/cwd"
  PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  printf '{"port": %s}' "$PORT" >"$D/my_app_config.json"
}
sql() { sqlite3 "$D/db.sqlite3" "$1"; }
sql_answers() { [[ -n $(sql "$1" 2>/dev/null) ]]; }
# Waits up to $2 seconds for the query $1 to answer something, and prints it.
wait_sql() { wait_until "$2" sql_answers "$1" && sql "$1"; }
logged() { grep -q -- "$1" "$D/logs/daemon.log"; }

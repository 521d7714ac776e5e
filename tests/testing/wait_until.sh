# Waiting in the test scripts for an event instead of sleeping a guessed time.
#
#   source tests/testing/wait_until.sh
#   wait_until SECONDS COMMAND [ARG...] || fail "what did not happen"
#
# wait_until runs COMMAND (its output discarded) until it succeeds, for at most
# SECONDS (a whole number) of real time: the deadline is read from the clock,
# so a loaded machine gets the same time, not the same number of tries. It
# answers 1 when the time ran out; the caller says what it waited for.

# Microseconds since the epoch.
now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((10#$t))
}

wait_until() {
  local deadline=$(($(now_us) + $1 * 1000000))
  shift
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    (($(now_us) < deadline)) || return 1
    sleep 0.05
  done
}

# True when something accepts TCP connections on 127.0.0.1:$1.
port_accepts() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Shared by the benchmark scripts: a ve-karo server of its own on a free port
# of 127.0.0.1, over a scratch home, stopped (SIGINT, then SIGKILL after 10 s)
# and the scratch folder removed when the script exits.
#
#   source bench/lib/server.sh
#   bench_scratch NAME          # sets $scratch, $home, $app_dir; installs the exit trap
#   bench_start_server BIN RESOURCES   # sets $port and $server_pid; waits for GET /api/
#   bench_stop_server           # stops it (the exit trap does too)
# The server runs with --no-watchers unless bench_watchers=1 (the watchers
# then need the caller's DISPLAY).
# `die` must be defined by the caller.

bench_scratch() {
  local name=$1
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
  server_pid=
  bench_name=$name
  home=$scratch/home
  app_dir=$home/.ve-karo
  mkdir -p "$app_dir"
  trap bench_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

bench_cleanup() {
  local rc=$?
  bench_stop_server
  # A caller's own clean-up (an X server, for instance), when it defines one.
  if declare -F bench_on_exit >/dev/null; then bench_on_exit || true; fi
  rm -rf "$scratch"
  exit "$rc"
}

# Stops the server started last (SIGINT, then SIGKILL after 10 s), if any.
bench_stop_server() {
  if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill -INT "$server_pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$server_pid" 2>/dev/null; then
      echo "$bench_name: server did not stop within 10 s of SIGINT; killing it" >&2
      kill -KILL "$server_pid" 2>/dev/null || true
    fi
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=
}

bench_start_server() {
  local bin=$1 resources=$2
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  printf '{"port": %d}' "$port" >"$app_dir/my_app_config.json"
  echo "== starting ve-karo on 127.0.0.1:$port"
  # From the scratch folder, so that no config.ini of the caller's folder applies.
  local watchers=(--no-watchers)
  [[ ${bench_watchers:-0} == 1 ]] && watchers=()
  (cd "$scratch" && HOME=$home exec "$bin" --headless "${watchers[@]}" \
    --resources "$resources") >"$scratch/server.log" 2>&1 &
  server_pid=$!
  local code
  for _ in $(seq 300); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      cat "$scratch/server.log" >&2
      die "ve-karo exited during start-up (log above)"
    fi
    code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 2 "http://127.0.0.1:$port/api/" || true)
    [[ $code == 200 ]] && return 0
    sleep 0.1
  done
  cat "$scratch/server.log" >&2
  die "GET /api/ did not answer 200 within 30 s"
}

# Shared by the benchmark scripts: where the checkout and the build are, the
# command line, and the checks made before anything starts.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
#   bench_init NAME           # sets $repo and $build (VK_BUILD, else build/); defines die
#   bench_args OPTIONS -- "$@"   # parses the command line (see below)
#   bench_need_tools TOOL...  # dies naming the first tool not installed
#   bench_need_server         # sets $server_bin ($build/ve-karo); dies if it is not built
#   bench_serve_history       # starts $server_bin on a copy of $history (bench_history and
#                             # bench_scratch first); sets $db, $port and $server_pid
#
# It also brings in history.sh (bench_history) and server.sh (bench_scratch,
# bench_start_server, bench_stop_server).
#
# OPTIONS lists the options a script takes: "reps:" is `--reps N`, setting $reps;
# "regen" is the flag `--regen`, setting $regen to 1; dashes in an option
# become underscores in its variable (--no-x sets $no_x). The variables keep
# the defaults the script gave them before. -h and --help print the script's
# opening comment.

bench_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$bench_lib/history.sh"
source "$bench_lib/server.sh"

bench_init() {
  bench_script=$1
  repo=$(cd "$bench_lib/../.." && pwd)
  build=${VK_BUILD:-$repo/build}
}

die() {
  echo "${bench_script:-bench}: $*" >&2
  exit 1
}

# The comment block under the shebang line, without its '# '.
bench_usage() {
  awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
}

bench_args() {
  local wanted=() opt name
  while (($#)) && [[ $1 != -- ]]; do
    wanted+=("$1")
    shift
  done
  [[ ${1:-} == -- ]] && shift
  while (($#)); do
    case $1 in
      -h | --help)
        bench_usage
        exit 0
        ;;
    esac
    name=
    for opt in "${wanted[@]}"; do
      if [[ $1 == "--${opt%:}" ]]; then
        name=${opt%:}
        name=${name//-/_}
        if [[ $opt == *: ]]; then
          (($# >= 2)) || { echo "$bench_script: $1 needs a value" >&2; exit 2; }
          printf -v "$name" '%s' "$2"
          shift 2
        else
          printf -v "$name" '%s' 1
          shift
        fi
        break
      fi
    done
    if [[ -z $name ]]; then
      echo "$bench_script: unknown argument $1" >&2
      exit 2
    fi
  done
}

bench_need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
  done
}

bench_need_server() {
  server_bin=$build/ve-karo
  [[ -x $server_bin ]] || die "$server_bin not found; build it first (cmake --build $build --target ve-karo)"
}

bench_serve_history() {
  db=$app_dir/db.sqlite3
  cp "$history" "$db"
  bench_start_server "$server_bin" "$build/resources"
}

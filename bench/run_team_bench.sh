#!/usr/bin/env bash
# Measures the collecting server for teams (ve-karo-server) on a throw-away
# PostgreSQL cluster:
#
#  1. load: N simulated watchers (default 200), each its own user with a
#     session, post one record a second for S seconds (default 60); in the
#     middle the server is stopped for 10 s, the watchers keep what they
#     cannot deliver and re-send it as one list when it is back. Prints the
#     throughput, p50/p99 latency of the single and the bulk posts, and the
#     records lost or stored twice (both must be 0).
#  2. month list: one user's year of synthetic history (the desktop
#     benchmark's, from gen_history) among N users who each have a year of
#     records (--others-per-day of them per working day); times the month's
#     time_period on ve-karo-server against the same list on the desktop
#     program over the same year.
#
#   bench/run_team_bench.sh [--watchers N] [--seconds S] [--others-per-day K] [--reps R] [--regen]
#
# Needs build/ve-karo-server, build/ve-karo and gen_history built (VK_BUILD names
# another build folder) and postgresql-15. Everything runs in scratch folders
# removed on exit, the cluster and both servers stopped. Sessions of the
# simulated watchers are written into the database directly: 200 Argon2id
# log-ins would only time the password hash.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VK_BUILD:-$repo/build}
watchers=200
seconds=60
others_per_day=200
reps=5
regen=0
while (($#)); do
  case $1 in
    --watchers) watchers=${2:?}; shift 2 ;;
    --seconds) seconds=${2:?}; shift 2 ;;
    --others-per-day) others_per_day=${2:?}; shift 2 ;;
    --reps) reps=${2:?}; shift 2 ;;
    --regen) regen=1; shift ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run_team_bench: unknown argument $1" >&2; exit 2 ;;
  esac
done

die() { echo "run_team_bench: $*" >&2; exit 1; }
for tool in sqlite3 curl python3; do
  command -v "$tool" >/dev/null || die "$tool is not installed"
done
team_bin=$build/ve-karo-server
[[ -x $team_bin ]] || die "$team_bin not found; build it first (cmake --build $build)"
[[ -x $build/ve-karo ]] || die "$build/ve-karo not found; build it first"
psql=/usr/lib/postgresql/15/bin/psql
[[ -x $psql ]] || die "postgresql-15 is not installed"

source "$repo/bench/lib/history.sh"
bench_history "$build" "$regen"

source "$repo/bench/lib/server.sh"
bench_scratch vk-team-bench
pg_dir=/tmp/vk-team-bench-pg-$$
bench_on_exit() { "$repo/tests/team/pg_cluster.sh" stop "$pg_dir"; }
echo "== starting a throw-away PostgreSQL cluster in $pg_dir"
conninfo=$("$repo/tests/team/pg_cluster.sh" start "$pg_dir")

# The desktop program on the same year, for the month list.
cp "$history" "$app_dir/db.sqlite3"
bench_start_server "$build/ve-karo" "$build/resources"

TEAM_BIN=$team_bin PSQL=$psql CONNINFO=$conninfo SCRATCH=$scratch HISTORY=$history \
  DESKTOP_PORT=$port WATCHERS=$watchers SECONDS_RUN=$seconds OTHERS_PER_DAY=$others_per_day \
  REPS=$reps python3 "$repo/bench/team_bench.py"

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
# another build folder) and a PostgreSQL server. Everything runs in scratch folders
# removed on exit, the cluster and both servers stopped. Sessions of the
# simulated watchers are written into the database directly: 200 Argon2id
# log-ins would only time the password hash.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
bench_init run_team_bench
watchers=200
seconds=60
others_per_day=200
reps=5
regen=0
bench_args watchers: seconds: others-per-day: reps: regen -- "$@"
bench_need_tools sqlite3 curl python3
team_bin=$build/ve-karo-server
[[ -x $team_bin ]] || die "$team_bin not found; build it first (cmake --build $build)"
bench_need_server
source "$(dirname "${BASH_SOURCE[0]}")/../tests/team/pg_bin.sh"
psql=$PG_BIN/psql
[[ -x $psql ]] || die "no PostgreSQL server is installed (scripts/install-deps.sh --test)"

bench_history "$build" "$regen"
bench_scratch vk-team-bench
pg_dir=/tmp/vk-team-bench-pg-$$
bench_on_exit() { "$repo/tests/team/pg_cluster.sh" stop "$pg_dir"; }
echo "== starting a throw-away PostgreSQL cluster in $pg_dir"
conninfo=$("$repo/tests/team/pg_cluster.sh" start "$pg_dir")

# The desktop program on the same year, for the month list.
bench_serve_history

TEAM_BIN=$team_bin PSQL=$psql CONNINFO=$conninfo SCRATCH=$scratch HISTORY=$history \
  DESKTOP_PORT=$port WATCHERS=$watchers SECONDS_RUN=$seconds OTHERS_PER_DAY=$others_per_day \
  REPS=$reps python3 "$repo/bench/team_bench.py"

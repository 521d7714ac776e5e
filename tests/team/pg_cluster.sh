#!/usr/bin/env bash
# A throw-away PostgreSQL cluster (the newest server installed) in a folder of its own, reachable only
# through a Unix socket in that folder, with trust authentication for the
# user vk. Needs no root; run as root it runs the server as nobody.
#
#   pg_cluster.sh start DIR   creates DIR (fresh), starts the cluster and
#                             prints its libpq connection string
#   pg_cluster.sh stop DIR    stops it and deletes DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/pg_bin.sh"
BIN=$PG_BIN
cmd=${1:?start or stop}
dir=${2:?folder}

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups env -C "$dir" HOME="$dir" "$@"
  else
    "$@"
  fi
}

case "$cmd" in
  start)
    if [[ -z $BIN ]]; then
      echo "pg_cluster: no PostgreSQL server is installed (scripts/install-deps.sh --test)" >&2
      exit 77
    fi
    if [[ -d $dir/data ]]; then
      as_owner "$BIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p -m 700 "$dir"
    [[ $(id -u) -eq 0 ]] && chown 65534:65534 "$dir"
    as_owner "$BIN/initdb" -D "$dir/data" -U vk --auth=trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses='' -c fsync=off -c max_connections=300" start >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    echo "host=$dir user=vk dbname=postgres" | tee "$dir/conninfo"
    ;;
  stop)
    if [[ -d $dir/data ]]; then
      as_owner "$BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "pg_cluster: start or stop" >&2
    exit 2
    ;;
esac

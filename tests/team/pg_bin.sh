# Sourced: sets PG_BIN to the tools folder of the newest PostgreSQL server
# installed (/usr/lib/postgresql/<version>/bin: 15 on Debian 12, 17 on Debian
# 13), or to $VK_PG_BIN when set; empty when none is installed.
PG_BIN=${VK_PG_BIN:-}
if [[ -z $PG_BIN ]]; then
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -t/ -k5,5n); do
    [[ -x $d/initdb ]] && PG_BIN=$d
  done
fi

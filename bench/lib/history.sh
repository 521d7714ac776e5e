# Shared by the benchmark scripts: a year of synthetic history (gen_history),
# generated once into $build/bench-data and reused until the template or
# gen_history changes.
#
#   source bench/lib/history.sh
#   bench_history BUILD REGEN   # sets $history; REGEN 1 writes it anew
# `die` must be defined by the caller.

bench_history() {
  local build=$1 regen=$2 gen_bin data_dir
  gen_bin=$build/bench/gen_history
  [[ -x $gen_bin ]] || gen_bin=$build/gen_history
  [[ -x $gen_bin ]] || die "gen_history not found in $build; run cmake --build $build --target gen_history"
  [[ -f $build/resources/db.sqlite3 ]] || die "$build/resources/db.sqlite3 not found; build vk_resources"
  data_dir=$build/bench-data
  history=$data_dir/history.sqlite3
  mkdir -p "$data_dir"
  # A template or generator built since the file was written makes it stale.
  if ((regen)) || [[ ! -f $history || $build/resources/db.sqlite3 -nt $history || $gen_bin -nt $history ]]; then
    rm -f "$history" "$history.part"
    echo "== generating $history"
    "$gen_bin" "$history.part" --template "$build/resources/db.sqlite3"
    mv "$history.part" "$history"
  else
    echo "== reusing $history (--regen to write it anew)"
  fi
}

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++, AddressSanitizer) in build-fuzz/
# and runs each on the committed corpus plus the generated seeds.
#
#   tests/fuzz/run_fuzzers.sh [--seconds N] [target ...]
#
# N seconds per target (default 60). New inputs go to build-fuzz/corpus/<target>
# (not the committed corpus); a crash leaves crash-* in build-fuzz/findings/
# and ends the script with exit 1. Copy a crasher into tests/fuzz/corpus/<target>/
# once it is mended: the corpus replay test of the normal build keeps it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=60
targets=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=(json_body query csv_import http_request settings uploaded_database
  compound_text)

command -v clang++ >/dev/null || {
  echo "run_fuzzers: clang++ is missing; install it with scripts/install-deps.sh --fuzz" >&2
  exit 1
}
build=$root/build-fuzz
cmake -S "$root" -B "$build" -G Ninja -DVK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
cmake --build "$build" -j2 >/dev/null
python3 "$root/tests/fuzz/generate_seeds.py" "$build/seeds"
mkdir -p "$build/findings"

status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/seeds/$t"
  echo "== $t: ${seconds}s"
  if ! (cd "$build/findings" && "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" \
          -max_len=1048576 -rss_limit_mb=4096 -timeout=20 -print_final_stats=1 \
          "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" "$build/seeds/$t" 2>&1 |
          grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)'); then
    :
  fi
  if compgen -G "$build/findings/crash-*" >/dev/null || compgen -G "$build/findings/leak-*" >/dev/null ||
     compgen -G "$build/findings/timeout-*" >/dev/null; then
    status=1
  fi
done
ls "$build/findings"
exit $status

#!/usr/bin/env bash
# Lists the tests a ctest run skipped and fails on any skip that the skip
# list (tests/skips.txt) does not allow: a test not on it, or one whose
# condition does not hold on this machine. A test that cannot run is a
# failure unless the list names it with its reason.
#   scripts/check-skips.sh CTEST_OUTPUT
set -euo pipefail
LIST="$(cd "$(dirname "$0")/.." && pwd)/tests/skips.txt"
OUTPUT=${1:?the ctest output}

mapfile -t skipped < <(sed -nE 's/^.*Test +#[0-9]+: (.*[^ ]) +\.+ *\*+Skipped.*$/\1/p' "$OUTPUT" |
  sed -E 's/ +$//' | sort -u)
echo "skipped tests: ${#skipped[@]}"
bad=0
for name in "${skipped[@]}"; do
  line=$(awk -F' [|] ' -v n="$name" '!/^#/ && $1 == n { print; exit }' "$LIST")
  if [[ -z $line ]]; then
    echo "  $name: NOT ON THE SKIP LIST (tests/skips.txt)"
    bad=1
    continue
  fi
  condition=$(awk -F' [|] ' '{ print $2 }' <<<"$line")
  why=$(awk -F' [|] ' '{ print $3 }' <<<"$line")
  if bash -c "$condition" >/dev/null 2>&1; then
    echo "  $name: allowed ($condition): $why"
  else
    echo "  $name: SKIPPED, BUT ITS CONDITION DOES NOT HOLD HERE ($condition)"
    bad=1
  fi
done
exit "$bad"

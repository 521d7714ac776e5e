#!/usr/bin/env bash
# Installs what Ve-Karo and its tests need, builds it and runs every test;
# then lists the skipped tests and fails on any skip the skip list does not
# allow (scripts/check-skips.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
./scripts/build.sh
cd build
rc=0
ctest --output-on-failure --timeout 300 -j "$(nproc)" 2>&1 | tee ctest-output.log || rc=$?
../scripts/check-skips.sh ctest-output.log || rc=1
exit "$rc"

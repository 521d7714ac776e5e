#!/usr/bin/env bash
# Installs what Ve-Karo and its tests need, builds it and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
./scripts/build.sh
cd build
ctest --output-on-failure --timeout 300 -j "$(nproc)"

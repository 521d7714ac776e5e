#!/usr/bin/env bash
# Configures and builds Ve-Karo into build/ (build/ve-karo and build/resources/).
# Compiles through ccache when it is installed, with paths taken relative to
# the checkout, so another clone of the same sources reuses the objects.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build build --parallel "$(nproc)"

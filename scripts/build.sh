#!/usr/bin/env bash
# Configures and builds Ve-Karo into build/ (build/ve-karo and build/resources/).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"

#!/usr/bin/env bash
# Installs what Ve-Karo needs, builds it and runs it. Extra arguments go to the
# program (for example --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
exec ./build/ve-karo "$@"

#!/usr/bin/env bash
# Builds the Debian package: build-deb/ve-karo_<version>_<arch>.deb.
#
#   scripts/package.sh [BUILD_DIR]
#
# A build folder of its own (default build-deb/), configured as Debian builds
# its packages: the compiler flags of dpkg-buildflags with every hardening
# option, no tests, no benchmarks, prefix /usr. cpack then installs into a
# staging root, strips the program and asks dpkg-shlibdeps for the shared
# library dependencies. Prints the package's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-deb}

./scripts/install-deps.sh --package

# CMake reads CXXFLAGS and LDFLAGS but not CPPFLAGS (which carries _FORTIFY_SOURCE).
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DVK_BUILD_TESTS=OFF -DVK_BUILD_BENCH=OFF
cmake --build "$BUILD" --parallel "$(nproc)"
rm -f "$BUILD"/ve-karo_*.deb
(cd "$BUILD" && cpack -G DEB)
ls "$PWD/$BUILD"/ve-karo_*.deb

#!/usr/bin/env bash
# Installs every Debian 12 package Ve-Karo needs to build, run and test
# (--test), with the real GNOME Shell and KWin of the opt-in desktop test too
# (--desktop), to build its Debian package (--package), or the fuzz targets (--fuzz).
# Idempotent: packages already present are skipped by apt. Runs apt-get as
# root, or through sudo otherwise.
set -euo pipefail

BUILD_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config tzdata ca-certificates
  libsqlite3-dev sqlite3 libcpp-httplib-dev zlib1g-dev libcurl4-openssl-dev nlohmann-json3-dev
  libhowardhinnant-date-dev libpcre2-dev libutf8proc-dev mecab libmecab-dev mecab-ipadic-utf8
  liblbfgs-dev libeigen3-dev libspdlog-dev libfmt-dev qt6-base-dev libx11-dev libxcb-ewmh-dev
  libxtst-dev libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols libsystemd-dev
  libpulse-dev libgtest-dev libgmock-dev libbenchmark-dev libpq-dev libsodium-dev libzip-dev
  nodejs
)
# Debian's npm conflicts with a nodejs that bundles its own npm: ask for it only when npm is missing.
command -v npm >/dev/null 2>&1 || BUILD_PACKAGES+=(npm)
# Extra tools the test suite and the benchmark drive.
TEST_PACKAGES=(clang-format curl python3 procps xvfb xauth chromium fonts-droid-fallback python3-sklearn imagemagick trayer xdotool x11-utils openbox pulseaudio pulseaudio-utils sox
  sway foot wtype util-linux dbus-daemon python3-dbusmock postgresql-15)
# The real GNOME Shell and KWin of the opt-in desktop test (tests/e2e/real_compositors.sh),
# with the test tools: gjs runs gnome-extensions' service, GTK 3's bindings the test windows.
DESKTOP_PACKAGES=(gnome-shell gjs kwin-wayland python3-gi gir1.2-gtk-3.0)
# The libFuzzer build (tests/fuzz/run_fuzzers.sh), opt-in: the suite replays the corpus with g++.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# What scripts/package.sh uses besides the build: dpkg-buildflags and
# dpkg-shlibdeps (dpkg-dev), and file, with which cpack finds the programs.
PACKAGE_PACKAGES=(dpkg-dev file)

want=("${BUILD_PACKAGES[@]}")
case "${1:-}" in
  --test) want+=("${TEST_PACKAGES[@]}") ;;
  --desktop) want+=("${TEST_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}") ;;
  --package) want+=("${PACKAGE_PACKAGES[@]}") ;;
  --fuzz) want+=("${FUZZ_PACKAGES[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs every package Ve-Karo needs from Debian 12 (bookworm) or Debian 13
# (trixie) to build, run and test (--test), with the real GNOME Shell and KWin
# of the opt-in desktop test too (--desktop), to build its Debian package
# (--package), or the fuzz targets (--fuzz). Packages are named as both
# releases name them; the few that only one release offers are asked for
# only where apt knows them (OPTIONAL below). Idempotent: packages already
# present are skipped. Runs apt-get as root, or through sudo otherwise.
set -euo pipefail

BUILD_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config tzdata ca-certificates
  libsqlite3-dev sqlite3 libboost-dev zlib1g-dev libcurl4-openssl-dev nlohmann-json3-dev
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
  sway foot wtype util-linux dbus-daemon python3-dbusmock libcpp-httplib-dev
  # The cross compiler that builds the Windows probes and autostart in a test.
  g++-mingw-w64-x86-64-posix
  # The release's own PostgreSQL (15 on Debian 12, 17 on Debian 13).
  postgresql
  # A second wlroots compositor for the Wayland test and its window tool, where
  # the release has them (Debian 13).
  labwc wlrctl)
# The real GNOME Shell and KWin of the opt-in desktop test (tests/e2e/real_compositors.sh),
# with the test tools: gjs runs gnome-extensions' service, GTK 3's bindings the test windows.
DESKTOP_PACKAGES=(gnome-shell gjs kwin-wayland python3-gi gir1.2-gtk-3.0)
# The libFuzzer build (tests/fuzz/run_fuzzers.sh), opt-in: the suite replays the corpus with g++.
FUZZ_PACKAGES=(clang libclang-rt-dev)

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

# Packages that one of the two releases lacks: installed where apt offers them.
OPTIONAL=(labwc wlrctl)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
offered() { [[ -n $(apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ && $2 != "(none)" {print $2}') ]]; }
optional() { local o; for o in "${OPTIONAL[@]}"; do [[ $o == "$1" ]] && return 0; done; return 1; }

missing=()
for p in "${want[@]}"; do
  installed "$p" || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
take=()
for p in "${missing[@]}"; do
  if optional "$p" && ! offered "$p"; then
    echo "install-deps: $p is not offered by this release; the tests that need it say so"
    continue
  fi
  take+=("$p")
done
if [[ ${#take[@]} -eq 0 ]]; then
  echo "install-deps: all packages present"
  exit 0
fi
echo "install-deps: installing ${take[*]}"
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${take[@]}"

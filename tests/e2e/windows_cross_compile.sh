#!/usr/bin/env bash
# Compiles the Windows probes, input listeners and autostart entry with Debian's mingw-w64
# cross compiler and links them into a small program, so that they are known
# to build without a Windows machine. Exit code 77 (skipped) without the
# compiler (apt-get install g++-mingw-w64-x86-64-posix).
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
CXX=$(command -v x86_64-w64-mingw32-g++-posix || true)
if [[ -z $CXX ]]; then
  echo "SKIP: x86_64-w64-mingw32-g++-posix is not installed"
  exit 77
fi
[[ -f /usr/include/date/date.h ]] || { echo "SKIP: date/date.h is not installed"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Only the header-only date library is taken from the host's headers.
mkdir -p "$WORK/include"
ln -s /usr/include/date "$WORK/include/date"

cat >"$WORK/main.cpp" <<'CPP'
#include <iostream>
#include "autostart/autostart.h"
#include "probes/audio_probe.h"
#include "probes/input_listener.h"
#include "probes/window_probe.h"
int main() {
  try {
    auto s = vk::probes::get_window_info();
    std::cout << s.app << "\t" << s.title << "\n";
  } catch (const std::exception& e) {
    std::cout << e.what() << "\n";
  }
  std::cout << vk::probes::make_audio_probe()->is_audio_active() << "\n";
  auto mouse = vk::probes::system_input_listeners().start_mouse({});
  mouse->stop();
  auto entry = vk::autostart::system_autostart(vk::autostart::current_executable());
  std::cout << entry->location() << " " << entry->enabled() << "\n";
}
CPP
S="$REPO/src/probes"
"$CXX" -std=c++20 -Wall -Wextra -Werror -O1 -I"$REPO/src" -I"$WORK/include" -o "$WORK/probes.exe" \
  "$WORK/main.cpp" "$S/window_probe.cpp" "$S/windows/window_probe.cpp" \
  "$S/windows/audio_probe.cpp" "$S/input_listener.cpp" "$S/windows/input_listener.cpp" \
  "$REPO/src/autostart/windows/autostart.cpp" \
  -static -lpsapi -lole32 -luser32 -ladvapi32
echo "windows cross compile: ok ($(du -k "$WORK/probes.exe" | cut -f1) kB)"

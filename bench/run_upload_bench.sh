#!/usr/bin/env bash
# The server's memory while it takes one large upload: posts a file of N MiB
# (default 64; 512 is the largest allowed, the form around it counted, so
# 512 sends a file a few hundred bytes short of it) to /system/dbupload/ and
# prints the time taken, the server's resident size before, its peak during
# the upload (VmHWM, reset before it) and the peak's ratio to the file's size.
#
#   bench/run_upload_bench.sh [--mib N]
#
# Needs build/ve-karo (VK_BUILD names another build folder). The upload is
# stored as a copy in the scratch home's media folder, removed at the end.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${VK_BUILD:-$repo/build}
mib=64
[[ ${1:-} == --mib ]] && mib=$2
BIN=$(readlink -f "$build/ve-karo")
[[ -x $BIN ]] || { echo "$BIN not found; build it first" >&2; exit 1; }
source "$repo/tests/e2e/kill_rig.sh"

kib() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$PID/status"; }
start
# The form's fields and framing take well under 1 KiB.
bytes=$((mib * 1024 * 1024))
((mib < 512)) || bytes=$((bytes - 1024))
head -c "$bytes" /dev/urandom > "$WORK/upload.bin"
IDLE=$(kib VmRSS)
echo 5 > "/proc/$PID/clear_refs" 2>/dev/null || echo "note: VmHWM cannot be reset; the peak counts from start"
T0=$(date +%s.%N)
CODE=$(curl -s -o "$WORK/answer" -w '%{http_code}' -F fileName=upload.bin \
  -F uploadTime=2024-05-02T10:00:00+09:00 -F "contents=@$WORK/upload.bin" -F status=uploaded -H "Expect:" \
  "$URL/system/dbupload/")
T1=$(date +%s.%N)
PEAK=$(kib VmHWM)
AFTER=$(kib VmRSS)
kill -INT "$PID"; wait "$PID" || true; PID=
[[ $CODE == 201 ]] || { echo "upload answered $CODE: $(head -c 300 "$WORK/answer")" >&2; exit 1; }
awk -v m="$mib" -v i="$IDLE" -v p="$PEAK" -v a="$AFTER" -v t0="$T0" -v t1="$T1" 'BEGIN {
  printf "upload %d MiB in %.1f s\n", m, t1 - t0
  printf "RSS idle %.1f MiB, peak %.1f MiB (+%.1f MiB, %.2fx the file), after %.1f MiB\n",
         i / 1024, p / 1024, (p - i) / 1024, (p - i) / 1024 / m, a / 1024 }'

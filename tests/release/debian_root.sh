#!/usr/bin/env bash
# Runs a command on a fresh Debian release in a root of its own (debootstrap
# --variant=minbase), with a copy of this checkout in root's home
# (/root/ve-karo, a folder other users may not enter): how the README's
# commands are shown on a fresh machine of a release, the machine's own or
# another.
#
#   tests/release/debian_root.sh RELEASE [--fresh] [--keep] -- COMMAND...
#
# RELEASE is bookworm (Debian 12) or trixie (Debian 13). The bare root is made
# once and kept in $VK_ROOTS (default /var/tmp/ve-karo-roots/RELEASE-base);
# each run starts from a copy of it, so that nothing of an earlier run is
# installed, unless --keep reuses the copy of the last run (its packages and
# its build: quicker, not fresh). --fresh makes the bare root anew. The
# checkout's files (committed and not, but not ignored ones) are copied to
# /root/ve-karo, owned by root; the command runs there as root with the
# network, /proc, /sys, /dev and /dev/shm of this machine. Its exit code is
# the script's. Needs root and debootstrap.
set -euo pipefail
release=${1:?release: bookworm or trixie}
shift
fresh=0
keep=0
while [[ $# -gt 0 && $1 != -- ]]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --keep) keep=1 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ ${1:-} == -- ]] && shift
[[ $# -gt 0 ]] || { echo "no command given" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "debian_root.sh needs root" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "debian_root.sh needs debootstrap" >&2; exit 2; }

# VK_CHECKOUT names the checkout when this script runs from a copy.
checkout=${VK_CHECKOUT:-$(cd "$(dirname "$0")/../.." && pwd)}
roots=${VK_ROOTS:-/var/tmp/ve-karo-roots}
base=$roots/$release-base
root=$roots/$release
mkdir -p "$roots"

# The mirrors of this machine's own apt sources.
sources=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null || true)
mirror=$(awk '/^URIs:/ && /debian\/?$/ {print $2; exit} /^deb / && $3 !~ /security/ {print $2; exit}' <<<"$sources")
security=$(awk '/^URIs:/ && /security/ {print $2; exit} /^deb / && /security/ {print $2; exit}' <<<"$sources")
mirror=${mirror:-http://deb.debian.org/debian}
security=${security:-http://deb.debian.org/debian-security}

unmount() {
  local m
  for m in dev/shm dev/pts dev sys proc; do
    mountpoint -q "$root/$m" 2>/dev/null && umount -l "$root/$m"
  done
  return 0
}
trap unmount EXIT

if [[ $fresh -eq 1 || ! -x $base/bin/bash ]]; then
  rm -rf "$base"
  debootstrap --variant=minbase "$release" "$base" "$mirror" >"$roots/$release-debootstrap.log" 2>&1 ||
    { tail -20 "$roots/$release-debootstrap.log" >&2; exit 1; }
  printf '%s\n' "deb $mirror $release main" "deb $mirror $release-updates main" \
    "deb $security $release-security main" >"$base/etc/apt/sources.list"
fi

if [[ $keep -eq 0 || ! -x $root/bin/bash ]]; then
  unmount
  rm -rf "$root"
  cp -a "$base" "$root"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi
for m in proc sys dev dev/pts dev/shm; do
  mkdir -p "$root/$m"
  mount --bind "/$m" "$root/$m"
done

src=$root/root/ve-karo
rm -rf "$src"
mkdir -p "$src"
chmod 700 "$root/root"
(cd "$checkout" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -C "$src" -xf -

chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LANG=C.UTF-8 TERM=dumb ${CI:+CI=$CI} bash -c 'cd /root/ve-karo && exec "$@"' bash "$@"

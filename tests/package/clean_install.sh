#!/usr/bin/env bash
# The Debian package on a clean system. Builds it (scripts/package.sh), checks
# it with lintian and desktop-file-validate and that it carries both forms of
# the GNOME Shell extension, then in a fresh root of the release (debootstrap
# --variant=minbase, from the host's Debian mirror; the host's own release
# unless --release names another, for which --deb must name a package built
# there, e.g. by tests/release/debian_root.sh trixie -- scripts/package.sh):
#   installs it with apt-get, as an ordinary user starts `ve-karo --headless`,
#   reads /api/ and /dashboard, uploads a file (it must land in ~/.ve-karo/media
#   and be served), stops the program with SIGINT (exit 0), checks that no
#   file of the package changed, then removes the package (apt-get remove),
#   purges it (dpkg --purge) and checks that ~/.ve-karo is untouched.
#
#   tests/package/clean_install.sh [--deb FILE] [--release bookworm|trixie] [--keep-root]
#
# Needs root and the network; installs debootstrap, lintian and
# desktop-file-utils on the host when missing. The bootstrapped root is kept
# as a tarball per release in /var/tmp/ve-karo-package-test (delete it to start over), so
# later runs only unpack it. The program runs in a network namespace of its
# own, so its port never meets another program's.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
SELF="$REPO/tests/package/clean_install.sh"
CACHE=/var/tmp/ve-karo-package-test
USER_NAME=vkuser
PORT=9416
T0=$SECONDS

step() { printf '\n== %s (%ds)\n' "$*" $((SECONDS - T0)); }
fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls `$@` every 0.2 s until it succeeds or `deadline` seconds have passed.
wait_for() {
  local deadline=$1; shift
  local end=$((SECONDS + deadline))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}

# --- Inside the network namespace: run the program in the root and drive it.
run_program() {
  local root=$1 home=$2 work=$3
  ip link set lo up
  local base="http://127.0.0.1:$PORT"

  chroot "$root" setpriv --reuid="$USER_NAME" --regid="$USER_NAME" --init-groups \
    env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 ve-karo --headless \
    >"$work/out" 2>"$work/err" &
  local pid=$!
  stop() { kill -INT "$pid" 2>/dev/null || true; }
  trap stop EXIT

  wait_for 60 curl -sf -o "$work/api.json" "$base/api/" \
    || fail "GET /api/ did not answer within 60 s; stderr: $(cat "$work/err")"
  grep -q "\"Activity\":\"$base/api/Activity/\"" "$work/api.json" \
    || fail "GET /api/ answered: $(cat "$work/api.json")"
  echo "GET /api/: $(head -c 120 "$work/api.json")..."

  curl -sf -o "$work/dashboard.html" "$base/dashboard" || fail "GET /dashboard failed"
  grep -q '/static/app.js' "$work/dashboard.html" || fail "the dashboard page names no app.js"
  curl -sf -o /dev/null "$base/static/app.js" || fail "GET /static/app.js failed"
  # the installed scripts bring their compressed copies, and a browser gets them
  [[ -f $root/usr/share/ve-karo/frontend/app.js.br && -f $root/usr/share/ve-karo/frontend/app.js.gz ]] \
    || fail "the package holds no compressed copies of app.js"
  curl -sf -H 'Accept-Encoding: br' -D "$work/app.headers" -o "$work/app.js.br" "$base/static/app.js" \
    || fail "GET /static/app.js (br) failed"
  grep -qi '^content-encoding: br' "$work/app.headers" || fail "app.js was not sent as its .br copy"
  cmp -s "$work/app.js.br" "$root/usr/share/ve-karo/frontend/app.js.br" || fail "the .br answer differs from app.js.br"
  echo "GET /dashboard: $(wc -c <"$work/dashboard.html") bytes, /static/app.js served (and as .br)"

  printf 'probe %s\n' "$RANDOM" >"$work/probe.txt"
  curl -sf -o "$work/upload.json" -F fileName=probe.txt -F uploadTime=2024-05-02T10:00:00+09:00 \
    -F "contents=@$work/probe.txt" -F status=uploaded "$base/system/dbupload/" \
    || fail "the upload was refused"
  grep -q "\"path\":\"$home/.ve-karo/media/probe.txt\"" "$work/upload.json" \
    || fail "the upload was stored elsewhere: $(cat "$work/upload.json")"
  curl -sf "$base/media/probe.txt" | cmp -s - "$work/probe.txt" || fail "/media/probe.txt differs"
  echo "upload: stored in $home/.ve-karo/media and served under /media/"

  trap - EXIT
  kill -INT "$pid"
  # Ended means gone or a zombie waiting for `wait`.
  ended() { [[ ! -e /proc/$1 ]] || [[ $(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) == Z ]]; }
  wait_for 30 ended "$pid" || { kill -KILL "$pid"; fail "still running 30 s after SIGINT"; }
  local rc=0
  wait "$pid" || rc=$?
  [ "$rc" = 0 ] || fail "exit code $rc after SIGINT; stderr: $(cat "$work/err")"
  grep -q "Quit programs." "$work/out" || fail "no quit line"
  echo "SIGINT: exit 0"
}

if [[ "${1:-}" == "--run-program" ]]; then
  shift
  run_program "$@"
  exit 0
fi

# --- On the host -----------------------------------------------------------
DEB=""
KEEP=0
RELEASE=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
while (($#)); do
  case "$1" in
    --deb) DEB=$(readlink -f "$2"); shift 2 ;;
    --release) RELEASE=$2; shift 2 ;;
    --keep-root) KEEP=1; shift ;;
    *) echo "usage: $0 [--deb FILE] [--release bookworm|trixie] [--keep-root]" >&2; exit 2 ;;
  esac
done
[[ $(id -u) -eq 0 ]] || fail "needs root (debootstrap, chroot, mount)"

need=()
for tool in debootstrap:debootstrap lintian:lintian desktop-file-validate:desktop-file-utils \
  curl:curl unshare:util-linux ip:iproute2; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if ((${#need[@]})); then
  step "installing ${need[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
fi

if [[ -z $DEB ]]; then
  step "building the package"
  DEB=$("$REPO/scripts/package.sh" | tee /dev/stderr | tail -n 1)
fi
[[ -f $DEB ]] || fail "no package at '$DEB'"
echo "package: $DEB"

WORK=$(mktemp -d /var/tmp/ve-karo-package-work.XXXXXX)
ROOT="$WORK/root"
cleanup() {
  local rc=$?
  if mountpoint -q "$ROOT/proc"; then umount "$ROOT/proc"; fi
  if ((KEEP)); then echo "root kept: $ROOT"; else rm -rf --one-file-system "$WORK"; fi
  exit "$rc"
}
trap cleanup EXIT

step "lintian"
lintian --display-info --pedantic "$DEB" || fail "lintian found errors"

step "both forms of the GNOME Shell extension"
LISTING=$(dpkg-deb -c "$DEB")
for api in 43 45; do
  for f in extension.js metadata.json; do
    grep -q " ./usr/share/ve-karo/gnome-shell/$api/window-probe@ve-karo/$f\$" <<<"$LISTING" \
      || fail "the package lacks gnome-shell/$api/window-probe@ve-karo/$f"
  done
done
echo "usr/share/ve-karo/gnome-shell/43 and 45: present"

step "desktop-file-validate"
dpkg-deb -x "$DEB" "$WORK/unpacked"
desktop-file-validate "$WORK/unpacked/usr/share/applications/ve-karo.desktop" \
  || fail "the desktop entry is not valid"
echo "ve-karo.desktop: valid"

# The host's Debian archive and security archive, as apt knows them (they
# serve every release).
MIRROR=${VK_DEBIAN_MIRROR:-$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' \
  | awk '$1 !~ /security/ && $2 ~ /debian\/?$/ { print $2; exit }')}
SECURITY=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' \
  | awk '$1 ~ /-security$/ { print $2; exit }')
[[ -n $MIRROR ]] || fail "no Debian mirror in the host's apt sources (set VK_DEBIAN_MIRROR)"

TARBALL="$CACHE/$RELEASE-minbase.tar"
if [[ ! -f $TARBALL ]]; then
  step "debootstrap --variant=minbase $RELEASE from $MIRROR"
  mkdir -p "$CACHE"
  rm -rf --one-file-system "$CACHE/bootstrap"
  debootstrap --variant=minbase "$RELEASE" "$CACHE/bootstrap" "$MIRROR"
  tar --numeric-owner -C "$CACHE/bootstrap" -cf "$TARBALL.part" .
  mv "$TARBALL.part" "$TARBALL"
  rm -rf --one-file-system "$CACHE/bootstrap"
else
  echo "using the bootstrapped root in $TARBALL"
fi

step "unpacking a fresh root"
mkdir -p "$ROOT"
tar --numeric-owner -C "$ROOT" -xpf "$TARBALL"
{
  echo "deb $MIRROR $RELEASE main"
  echo "deb $MIRROR $RELEASE-updates main"
  if [[ -n $SECURITY ]]; then echo "deb $SECURITY $RELEASE-security main"; fi
} >"$ROOT/etc/apt/sources.list"
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
mount -t proc proc "$ROOT/proc"
in_root() { chroot "$ROOT" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

step "apt-get install ./$(basename "$DEB")"
cp "$DEB" "$ROOT/tmp/"
# Without recommends, so that the Depends alone are shown to be enough. apt's
# long output goes to a log, shown when it fails.
in_root sh -c "apt-get update -q && cd /tmp &&
  apt-get install -y -q --no-install-recommends ./$(basename "$DEB")" >"$WORK/apt.log" 2>&1 \
  || { tail -n 40 "$WORK/apt.log"; fail "apt-get install failed"; }
grep -E '^(Need to get|After this operation)' "$WORK/apt.log" || true
in_root dpkg -s ve-karo | grep -E '^(Version|Depends):'
[[ -x $ROOT/usr/bin/ve-karo ]] || fail "no /usr/bin/ve-karo"

step "running ve-karo --headless as $USER_NAME"
in_root useradd --create-home --shell /bin/bash "$USER_NAME"
HOME_DIR="/home/$USER_NAME"
[[ ! -e $ROOT$HOME_DIR/.ve-karo ]] || fail "~/.ve-karo exists before the first start"
unshare --net -- "$SELF" --run-program "$ROOT" "$HOME_DIR" "$WORK"

D="$ROOT$HOME_DIR/.ve-karo"
[[ -d $D ]] || fail "~/.ve-karo was not created"
OWNER=$(in_root stat -c %U "$HOME_DIR/.ve-karo" "$HOME_DIR/.ve-karo/media" "$HOME_DIR/.ve-karo/db.sqlite3" | sort -u)
[[ $OWNER == "$USER_NAME" ]] || fail "~/.ve-karo is owned by '$OWNER'"
in_root setpriv --reuid="$USER_NAME" --regid="$USER_NAME" --init-groups \
  sh -c "touch $HOME_DIR/.ve-karo/media/.writable && rm $HOME_DIR/.ve-karo/media/.writable" \
  || fail "~/.ve-karo/media is not writable by $USER_NAME"
for f in db.sqlite3 config/audio_settings.json logs/daemon.log logs/server.log media/probe.txt; do
  [[ -f $D/$f ]] || fail "~/.ve-karo/$f is missing"
done
echo "~/.ve-karo: $(cd "$D" && find . -type f | sort | tr '\n' ' ')"
in_root dpkg --verify ve-karo || fail "files of the package changed at run time"
echo "dpkg --verify: no file of the package changed"

( cd "$D" && find . -printf '%p %s %T@\n' | sort ) >"$WORK/home.before"
# apt-get remove, then dpkg --purge: apt no longer knows a removed local
# package, and a package without conffiles is gone after remove anyway.
for action in "apt-get remove -y -q ve-karo" "dpkg --purge ve-karo"; do
  step "$action"
  in_root $action >"$WORK/remove.log" 2>&1 || { cat "$WORK/remove.log"; fail "$action failed"; }
  grep -E '^(Removing|Purging) ve-karo|warning' "$WORK/remove.log" || true
  [[ ! -e $ROOT/usr/bin/ve-karo && ! -e $ROOT/usr/share/ve-karo ]] || fail "files left after $action"
  ( cd "$D" && find . -printf '%p %s %T@\n' | sort ) >"$WORK/home.after"
  cmp -s "$WORK/home.before" "$WORK/home.after" || fail "~/.ve-karo changed on $action"
  echo "~/.ve-karo untouched"
done

step "clean install on $RELEASE: ok"

#!/usr/bin/env bash
# Both forms of the GNOME Shell extension as the build makes them from one
# source, in the resource directory and in an installation by cmake --install
# (where the program takes them from): each parses as JavaScript of its kind
# (a script for shells 43-44, a module for 45 and later), holds the shared
# probe, names its shells in its metadata and has the entry point its shells
# call. Nothing is installed where GNOME Shell would load it by itself.
#   gnome_extension_forms.sh BUILD_DIR
set -euo pipefail
BUILD=$(readlink -f "$1")
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

check() {
  local api=$1 kind=$2 entry=$3 shells=$4
  local dir="$FORMS/$api/window-probe@ve-karo"
  [[ -f $dir/extension.js && -f $dir/metadata.json ]] || fail "$api: no extension in $dir"
  cp "$dir/extension.js" "$WORK/extension-$api.$kind"
  node --check "$WORK/extension-$api.$kind" || fail "$api: extension.js does not parse"
  grep -q "^class WindowProbe {" "$dir/extension.js" || fail "$api: the shared probe is missing"
  grep -q "@[A-Z_]*@" "$dir/extension.js" && fail "$api: a placeholder was left"
  grep -q "$entry" "$dir/extension.js" || fail "$api: no entry point ($entry)"
  node -e '
    const m = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    const want = process.argv[2];
    if (m.uuid !== "window-probe@ve-karo") throw new Error("uuid " + m.uuid);
    if (m["shell-version"].join(" ") !== want) throw new Error("shells " + m["shell-version"]);
  ' "$dir/metadata.json" "$shells" || fail "$api: metadata.json"
}
both() {
  check 43 js '^function init() {' "43 44"
  check 45 mjs '^export default class WindowProbeExtension extends Extension {' "45 46 47 48 49"
}
FORMS="$BUILD/resources/gnome-shell"
both
cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 || fail "cmake --install: $(tail "$WORK/install.log")"
FORMS="$WORK/prefix/share/ve-karo/gnome-shell"
both
[[ -e $WORK/prefix/share/gnome-shell ]] && fail "an extension was installed where the shell loads it by itself"
echo "PASS: both GNOME Shell extension forms"

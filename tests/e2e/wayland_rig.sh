# Shared by the end-to-end scripts that need a Wayland desktop: a wlroots
# compositor (sway, or labwc where the release has it) in its headless
# backend with software rendering, and foot windows whose title and app id
# the script sets. The compositors refuse to run as root, so as root the
# compositor and its clients run as nobody, in a folder of their own (their
# working folder too, so that the test's own folder need not be open to
# them); the tests themselves may connect as root through the socket's path.
#
#   source wayland_rig.sh; need_compositor sway
#   start_compositor sway           # exports WAYLAND_DISPLAY (a full path)
#   open_foot APP_ID TITLE
#   focus_window APP_ID
#
# sway is driven through swaymsg, labwc through wlrctl (the foreign-toplevel
# protocol). Everything started here is stopped by PID on exit (x11_rig.sh's
# clean-up).

source "$(dirname "${BASH_SOURCE[0]}")/x11_rig.sh"

WAY="$WORK/way"
AS=()
COMPOSITOR=""

# Exits 77 (skipped) when the tools of `compositor` are missing.
need_compositor() {
  case "$1" in
    sway) need_tools sway swaymsg foot ;;
    labwc) need_tools labwc wlrctl foot ;;
    *) fail "unknown compositor $1" ;;
  esac
}

start_compositor() {
  COMPOSITOR=$1
  mkdir -p "$WAY/run" "$WAY/home" "$WAY/labwc"
  chmod 700 "$WAY/run"
  printf 'output HEADLESS-1 resolution 1280x800\n' >"$WAY/sway.conf"
  if [[ $(id -u) -eq 0 ]]; then
    chmod 711 "$WORK"
    chown -R nobody:nogroup "$WAY"
    AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  AS+=(env -i -C "$WAY/home" PATH="$PATH" HOME="$WAY/home" XDG_RUNTIME_DIR="$WAY/run" LANG=C.UTF-8)
  local headless=(WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman)
  case "$COMPOSITOR" in
    sway) bg "${AS[@]}" "${headless[@]}" sway -c "$WAY/sway.conf" >"$WAY/compositor.log" 2>&1 ;;
    labwc) bg "${AS[@]}" "${headless[@]}" labwc -C "$WAY/labwc" >"$WAY/compositor.log" 2>&1 ;;
  esac
  wait_until 30 wayland_socket || fail "$COMPOSITOR did not start: $(tail -20 "$WAY/compositor.log")"
  export WAYLAND_DISPLAY
  WAYLAND_DISPLAY=$(wayland_socket)
  if [[ $COMPOSITOR == sway ]]; then SWAYSOCK=$(ls "$WAY"/run/sway-ipc.*.sock); fi
  wait_until 30 compositor_answers || fail "$COMPOSITOR does not answer: $(tail -20 "$WAY/compositor.log")"
}
wayland_socket() {
  local s
  for s in "$WAY"/run/wayland-*; do
    [[ -S $s ]] && echo "$s" && return 0
  done
  return 1
}
compositor_answers() {
  case "$COMPOSITOR" in
    sway) sway_msg -t get_version ;;
    labwc) "${AS[@]}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" wlrctl output list ;;
  esac
}
sway_msg() { "${AS[@]}" SWAYSOCK="$SWAYSOCK" swaymsg "$@"; }

# A foot terminal with app id $1 and title $2, running nothing but a sleep.
open_foot() {
  bg "${AS[@]}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" foot --app-id "$1" --title "$2" \
    sleep 600 >"$WAY/foot-$1.log" 2>&1
  wait_until 30 has_window "$1" || fail "the $1 window did not open: $(tail -5 "$WAY/foot-$1.log")"
}
has_window() {
  case "$COMPOSITOR" in
    sway) sway_msg -t get_tree | grep -q "\"app_id\": \"$1\"" ;;
    labwc) "${AS[@]}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" wlrctl toplevel find "app_id:$1" ;;
  esac
}
focus_window() {
  case "$COMPOSITOR" in
    sway) sway_msg "[app_id=\"$1\"] focus" >/dev/null ;;
    labwc) "${AS[@]}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" wlrctl toplevel focus "app_id:$1" ;;
  esac || fail "$COMPOSITOR could not focus $1"
}

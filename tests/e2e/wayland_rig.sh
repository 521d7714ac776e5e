# Shared by the end-to-end scripts that need a Wayland desktop: sway in its
# headless backend with software rendering, and foot windows whose title and
# app id the script sets. sway refuses to run as root, so as root the
# compositor and its clients run as nobody, in a folder of their own; the
# tests themselves may connect as root through the socket's path.
#
#   source wayland_rig.sh; need_tools sway foot swaymsg
#   start_sway                      # exports WAYLAND_DISPLAY (a full path)
#   open_foot APP_ID TITLE
#   sway_focus APP_ID
#
# Everything started here is stopped by PID on exit (x11_rig.sh's clean-up).

source "$(dirname "${BASH_SOURCE[0]}")/x11_rig.sh"

WAY="$WORK/way"
AS=()
start_sway() {
  mkdir -p "$WAY/run" "$WAY/home"
  chmod 700 "$WAY/run"
  printf 'output HEADLESS-1 resolution 1280x800\n' >"$WAY/sway.conf"
  if [[ $(id -u) -eq 0 ]]; then
    chmod 711 "$WORK"
    chown -R nobody:nogroup "$WAY"
    AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  AS+=(env -i PATH="$PATH" HOME="$WAY/home" XDG_RUNTIME_DIR="$WAY/run" LANG=C.UTF-8)
  bg "${AS[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$WAY/sway.conf" >"$WAY/sway.log" 2>&1
  wait_until 30 sway_socket || fail "sway did not start: $(tail -20 "$WAY/sway.log")"
  export WAYLAND_DISPLAY
  WAYLAND_DISPLAY=$(sway_socket)
  SWAYSOCK=$(ls "$WAY"/run/sway-ipc.*.sock)
  wait_until 30 sway_answers || fail "sway does not answer: $(tail -20 "$WAY/sway.log")"
}
sway_socket() {
  local s
  for s in "$WAY"/run/wayland-*; do
    [[ -S $s ]] && echo "$s" && return 0
  done
  return 1
}
sway_answers() { sway_msg -t get_version; }
sway_msg() { "${AS[@]}" SWAYSOCK="$SWAYSOCK" swaymsg "$@"; }

# A foot terminal with app id $1 and title $2, running nothing but a sleep.
open_foot() {
  bg "${AS[@]}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" foot --app-id "$1" --title "$2" \
    sleep 600 >"$WAY/foot-$1.log" 2>&1
  wait_until 30 sway_has "$1" || fail "the $1 window did not open: $(tail -5 "$WAY/foot-$1.log")"
}
sway_has() { sway_msg -t get_tree | grep -q "\"app_id\": \"$1\""; }
sway_focus() { sway_msg "[app_id=\"$1\"] focus" >/dev/null || fail "sway could not focus $1"; }

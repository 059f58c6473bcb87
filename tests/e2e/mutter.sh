#!/usr/bin/env bash
# The memo on GNOME's compositor: headless mutter with Xwayland, on a private session bus. The
# memo runs through Xwayland, as it does by itself on a Wayland session: it stands at its
# settings' place and size with no frame, off the taskbar and the overview, and mutter lets
# no one move, resize or minimise it (mutter minimises no window that is off the taskbar).
# GNOME has no tray of its own: a second start brings it from another workspace onto the one
# the user is on. (Mutter keeps its X windows mapped; one out of sight is iconic.)
source "$(dirname "$0")/lib.sh"

# mutter_start: mutter with a virtual 1280x800 screen; DISPLAY and XAUTHORITY name its
# Xwayland.
mutter_start() {
  XDG_RUNTIME_DIR=$E2E_WORK/runtime setsid dbus-run-session -- \
    mutter --headless --wayland --virtual-monitor 1280x800 >"$E2E_WORK/mutter.log" 2>&1 &
  E2E_SESSIONS+=($!)
  wait_for 20 grep -q 'public X11 display' "$E2E_WORK/mutter.log" || {
    echo "mutter did not start" >&2; cat "$E2E_WORK/mutter.log" >&2; return 1; }
  e2e_use_mutter_xwayland "$E2E_WORK/mutter.log"
  wait_for 20 wm_running
}
mkdir -p -m 700 "$E2E_WORK/runtime"
export XDG_RUNTIME_DIR=$E2E_WORK/runtime
mutter_start || exit 1

memo=$E2E_WORK/memo
mkdir -p "$memo"
printf '[Setting]\r\nTOP=100\r\nLEFT=200\r\nW=300\r\nH=200\r\n' >"$memo/setting.ini"
cp "$memo/setting.ini" "$E2E_WORK/setting.before"
e2e_memo_start "$memo" || exit 1

in_sight() { xprop -id "$MEMO_WIN" WM_STATE | grep -q 'window state: Normal'; }
has_state() { xprop -id "$MEMO_WIN" _NET_WM_STATE | grep -q "$1"; }
allows() { xprop -id "$MEMO_WIN" _NET_WM_ALLOWED_ACTIONS | grep -q "$1"; }
desktop_of() { xprop -id "$1" _NET_WM_DESKTOP | awk '{print $NF}'; }
current_desktop() { xprop -root _NET_CURRENT_DESKTOP | awk '{print $NF}'; }
second_start() { (cd "$E2E_WORK" && env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$memo/velmora"); }

check "the memo stands at its settings' place and size" \
  wait_for 10 eval '[ "$(win_geom "$MEMO_WIN")" = "200 100 300 200" ]'
check "... with no frame" eval '[ "$(($(parent_of "$MEMO_WIN")))" = "$(($(root_win)))" ]'
check "... off the taskbar" has_state _NET_WM_STATE_SKIP_TASKBAR
check "... and the overview" has_state _NET_WM_STATE_SKIP_PAGER
check "mutter offers no move" eval '! allows _NET_WM_ACTION_MOVE'
check "... no resize" eval '! allows _NET_WM_ACTION_RESIZE'
check "... and no minimise" eval '! allows _NET_WM_ACTION_MINIMIZE'
# (Xwayland's root window holds no picture: the memo's own window is shot.)
import -window "$MEMO_WIN" "$E2E_OUT/mutter-memo.png"

# --- Behind another window: a second start brings it in front.
other_window_open || exit 1
check "another window takes the keyboard and goes over the memo" cover_memo
second_start
check "a second start brings the memo in front, with the keyboard" wait_for 10 memo_in_front

# --- On another workspace: a second start brings it to the one the user is on.
xdotool set_desktop 1
check "on another workspace the memo is out of sight" wait_for 10 eval '! in_sight'
second_start
check "a second start brings it to the workspace the user is on" \
  wait_for 10 eval '[ "$(desktop_of "$MEMO_WIN")" = "$(current_desktop)" ]'
check "... in sight and with the keyboard" wait_for 10 eval 'in_sight && is_active "$MEMO_WIN"'
check "... and the user stays on that workspace" test "$(current_desktop)" = 1
check "... at the same place and size" test "$(win_geom "$MEMO_WIN")" = "200 100 300 200"
import -window "$MEMO_WIN" "$E2E_OUT/mutter-brought-back.png"

kill -TERM "$MEMO_PID"
check "the memo ends on SIGTERM" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0
check "... leaving the settings as the user wrote them" \
  eval 'grep -q $'"'"'^TOP=100\r$'"'"' "$memo/setting.ini" && grep -q $'"'"'^W=300\r$'"'"' "$memo/setting.ini"'
e2e_end

#!/usr/bin/env bash
# The memo is brought back from wherever it is by a left click on its tray icon: from
# minimised, and from another workspace onto the one the user is on. The window manager's
# keyboard move and resize (Alt+F7, Alt+F8) leave it where the settings put it.
source "$(dirname "$0")/lib.sh"
e2e_begin

memo=$E2E_WORK/back
mkdir -p "$memo"
printf '[Setting]\r\nTOP=100\r\nLEFT=200\r\nW=300\r\nH=200\r\n' >"$memo/setting.ini"
e2e_memo_start "$memo" || exit 1
wait_for 10 capture ICON_WIN tray_icon_win || { echo "no tray icon" >&2; exit 1; }
other_window_open || exit 1

click_icon() {
  local x y w h
  read -r x y w h < <(win_geom "$ICON_WIN")
  e2e_click $((x + w / 2)) $((y + h / 2))
}
viewable() { xwininfo -id "$MEMO_WIN" | grep -q 'Map State: IsViewable'; }
desktop_of() { xprop -id "$1" _NET_WM_DESKTOP | awk '{print $NF}'; }
current_desktop() { xprop -root _NET_CURRENT_DESKTOP | awk '{print $NF}'; }
on_current_desktop() { [ "$(desktop_of "$MEMO_WIN")" = "$(current_desktop)" ]; }
geometry_is() { [ "$(win_geom "$MEMO_WIN")" = "$1" ]; }
back_in_front() { viewable && memo_in_front; }

# --- Minimised.
xdotool windowminimize "$MEMO_WIN"
check "the memo is minimised" wait_for 10 eval '! viewable'
click_icon
check "a tray click brings it back, in front and with the keyboard" wait_for 10 back_in_front
e2e_screenshot bring-back-minimised

# --- On another workspace.
xdotool set_desktop 1
check "on another workspace the memo is out of sight" wait_for 10 eval '! viewable'
click_icon
check "a tray click brings it to the workspace the user is on" wait_for 10 on_current_desktop
check "... in sight and with the keyboard" wait_for 10 eval 'viewable && is_active "$MEMO_WIN"'
check "... and the user stays on that workspace" test "$(current_desktop)" = 1

# --- The window manager's keyboard move and resize do nothing.
geometry=$(win_geom "$MEMO_WIN")
check "the memo stands at its settings' place" test "$geometry" = "200 100 300 200"
# IceWM has taken each command before the arrow keys are sent (and, moving or sizing the memo,
# would open no menu), and has taken the arrow keys before the geometry is looked at.
for keys in alt+F8 alt+F7; do
  e2e_key "$keys"
  check "$keys starts no move or resize of the memo" wm_caught_up
  e2e_key Right Right Right Down Down Return
  wm_caught_up
  check "$keys and the arrow keys leave it where it is" geometry_is "$geometry"
done

e2e_click_widget "$MEMO_WIN" 250 167
check "the memo still ends through its exit button" e2e_memo_wait_exit 10
e2e_end

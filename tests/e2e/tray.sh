#!/usr/bin/env bash
# The tray icon on a real desktop: without a tray host the memo runs on with no icon and no
# message; with IceWM's tray the icon shows its tip, a left click raises the memo over
# another window, a right click raises it and opens the menu at the cursor, a press alone does
# nothing, only the left button chooses a menu item, the menu opens the settings dialog and
# ends the program through the normal shutdown.
source "$(dirname "$0")/lib.sh"

menu_open() { popup_win >/dev/null; }
menu_closed() { ! menu_open; }

# point_at_icon: the pointer rests on the middle of the icon.
point_at_icon() {
  local x y w h
  read -r x y w h < <(win_geom "$ICON_WIN")
  xdotool mousemove 0 0
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2))
}
tip_closed() { ! popup_win tip; }
memo_running() { kill -0 "$MEMO_PID" 2>/dev/null; }
# file_is FILE PRINTF_FORMAT: FILE holds exactly these bytes.
file_is() { cmp -s "$1" <(printf "$2"); }

# --- No tray host: the X server alone, no window manager.
e2e_begin_bare
memo=$E2E_WORK/notray
e2e_memo_start "$memo" || exit 1
# Its start-up, where it looks for a tray, is behind it once it takes input.
e2e_click_widget "$MEMO_WIN" 60 60
e2e_input_handled
check "without a tray host there is no icon" eval '! tray_icon_win'
check "... no message" test "$(xdotool search --onlyvisible --class '^velmora$' | wc -l)" = 1
check "... and nothing said about it" test ! -s "$memo/stderr.log"
# The memo works: typing reaches it, and the exit button (173..230 x 204..230) saves it.
e2e_type "no tray"
e2e_click_widget "$MEMO_WIN" 200 217
check "... and the memo is typed in and ended as usual" e2e_memo_wait_exit 10
check "... with its text saved" grep -q 'no tray' "$memo/memo.txt"

# --- IceWM with its tray, the taskbar on top, so that the menu opens below the cursor.
printf 'TaskBarAtTop=1\n' >"$E2E_WORK/icewm/preferences"
desktop_start_wm "$E2E_WORK" || exit 1
memo=$E2E_WORK/tray
mkdir -p "$memo"
printf 'before\r\n' >"$memo/memo.txt"
# No autosave ticks: the exit save alone writes memo.txt.
printf '[SAVE]\r\nInterval=0\r\n' >"$memo/setting.ini"
e2e_memo_start "$memo" || exit 1
check "the icon is in the tray" wait_for 10 capture ICON_WIN tray_icon_win
read -r _ _ icon_w icon_h < <(win_geom "$ICON_WIN")
check "... at a tray icon's size" test "$icon_w" -le 32 -a "$icon_h" -le 32

# A left click raises the memo over another window, on the release.
other_window_open || exit 1
check "another window covers the memo" cover_memo
point_at_icon
check "pointing at the icon shows its tip" wait_for 5 popup_win tip
e2e_screenshot tray-tip
# A press shows nothing of its own, but it closes the tip: once the tip is gone the memo has
# taken the press, and whatever else it made of it, it made in that same turn.
xdotool mousedown 1
check "a left press on the icon does nothing" eval 'wait_for 5 tip_closed && other_in_front'
xdotool mouseup 1
check "the left release brings the memo to the front" wait_for 5 memo_in_front
# A menu would open in the same handling of the release as the raise just seen.
check "... and opens no menu" menu_closed
# The memo has the keyboard: what is typed now is in memo.txt at the end (a menu open would
# have taken the keys instead).
e2e_type "tray "

# A right click raises the memo and opens the menu with its top-left corner at the cursor.
check "the other window covers the memo again" cover_memo
point_at_icon
xdotool mousedown 3
# A short settle remains here: this press has nothing to show for it (pointing at the icon
# again brings no second tip to close), and nothing the memo does follows it before the
# release, which has to wait for the check.
sleep 0.7
check "a right press on the icon does nothing" eval 'other_in_front && menu_closed'
xdotool mouseup 3
check "the right release brings the memo to the front" wait_for 5 memo_in_front
check "... and opens the menu" wait_for 5 capture MENU_WIN popup_win
eval "$(xdotool getmouselocation --shell)"
read -r menu_x menu_y menu_w menu_h < <(win_geom "$MENU_WIN")
# The cursor is on the taskbar, which Qt keeps the menu off: it opens just below it.
check "... with its top-left corner at the cursor, off the taskbar" \
  test "$menu_x" = "$X" -a "$menu_y" -ge "$Y" -a "$menu_y" -le $((Y + 32))
e2e_screenshot tray-menu

# The menu: "設定(&C)" on top, a separator, "終了(&E)" at the bottom.
exit_y=$((menu_y + menu_h - 10))
xdotool mousemove --sync $((menu_x + 30)) "$exit_y" click 3
xdotool mousemove --sync $((menu_x + 30)) $((menu_y + 10)) click 1
check "\"設定(&C)\" opens the settings dialog" \
  wait_for 10 window_of_pid "$MEMO_PID" '【 設定パネル 】'
check "... and closes the menu" wait_for 5 menu_closed
# The right click on "終了(&E)" came first: had it chosen the item, the memo would be ending,
# and had it closed the menu, the left click would have found no item.
check "a right click on an item before it chose nothing" memo_running

# The memo keeps the text control's own context menu: not the tray menu, which is shorter.
# (The dialog, at 299,149, covers the memo's lower part.)
e2e_click_widget "$MEMO_WIN" 60 20 3
check "a right click in the memo opens a menu" wait_for 5 menu_open
read -r _ _ _ context_h < <(win_geom "$(popup_win)")
check "... the text control's, not the tray menu" test "$context_h" -gt "$menu_h"
e2e_screenshot tray-memo-context-menu
e2e_key Escape
wait_for 5 menu_closed

# "終了(&E)" ends the program through the normal shutdown.
point_at_icon
xdotool click 3
wait_for 5 menu_open || exit 1
read -r menu_x menu_y menu_w menu_h < <(win_geom "$(popup_win)")
xdotool mousemove --sync $((menu_x + 30)) $((menu_y + menu_h - 10)) click 1
check "\"終了(&E)\" ends the program" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0
check "... backup.txt holding memo.txt as it was" file_is "$memo/backup.txt" 'before\r\n'
check "... memo.txt the memo, typed in after the left click" \
  file_is "$memo/memo.txt" 'tray before\r\n'
check "... and the icon gone" eval '! tray_icon_win'

e2e_end

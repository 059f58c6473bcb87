#!/usr/bin/env bash
# The memo window on a real desktop: where it stands (also on a HiDPI screen), no taskbar
# entry, the settings file it writes, and the ways to end it.
source "$(dirname "$0")/lib.sh"
e2e_begin

# A fresh start writes the settings file with every default, and the window stands there.
memo=$E2E_WORK/fresh
e2e_memo_start "$memo" || exit 1
check "a fresh start writes the default settings byte for byte" \
  cmp "$memo/setting.ini" "$E2E_DIR/fixtures/default-setting.ini"
check "the window stands at 500,100 with 250x250" \
  test "$(win_geom "$MEMO_WIN")" = "500 100 250 250"
check "the window has no taskbar entry" eval '! taskbar_lists "$MEMO_WIN"'
check "the window caption is Zendory" \
  test "$(xdotool getwindowname "$MEMO_WIN")" = "Zendory"
e2e_screenshot mainwindow-fresh
# Alt+F4 asks the window to close, which ends the program.
e2e_click_widget "$MEMO_WIN" 60 60
e2e_key alt+F4
check "Alt+F4 ends the program" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0

# A window placed beyond the screen's lower right corner is pulled back and shrunk.
beyond_corner() { printf '[Setting]\r\nLEFT=950\r\nTOP=700\r\nW=250\r\nH=250\r\n'; }
memo=$E2E_WORK/clipped
mkdir -p "$memo"
beyond_corner >"$memo/setting.ini"
e2e_memo_start "$memo" || exit 1
check "the window is clipped to 923,667 with 100x100" \
  test "$(win_geom "$MEMO_WIN")" = "923 667 100 100"
# The clip is this screen's; a machine with a larger screen may share the file.
clipped_not_written() {
  head -n 5 "$memo/setting.ini" | cmp - <(beyond_corner)
}
check "the clipped place and size are not written back" clipped_not_written
check "the program writes no file into its current folder" test ! -e "$E2E_WORK/setting.ini"
# The exit button lies 20 pixels from the right and the bottom: 23..80 x 54..80.
e2e_click_widget "$MEMO_WIN" 50 66
check "the exit button ends the program" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0

# On a screen of 192 dots per inch (Xft.dpi, as desktops set it for a HiDPI screen) Qt draws
# at twice the size: the settings' place and size, and the clip to the screen, stay in the
# pixels of a 96-dpi screen, as the Windows program's were. A desktop of its own.
e2e_begin 2048x1536
echo 'Xft.dpi: 192' | xrdb -merge
memo=$E2E_WORK/hidpi
mkdir -p "$memo"
beyond_corner >"$memo/setting.ini"
e2e_memo_start "$memo" || exit 1
check "at 192 dpi the window is clipped to 923,667 with 100x100, twice the size on the screen" \
  test "$(win_geom "$MEMO_WIN")" = "1846 1334 200 200"
e2e_screenshot mainwindow-hidpi
kill -TERM "$MEMO_PID"
check "... and ends on SIGTERM" e2e_memo_wait_exit 10

e2e_end

#!/usr/bin/env bash
# The memo window on a real desktop: where it stands (also on a HiDPI screen), no taskbar
# entry, the settings file it writes, and the ways to end it.
source "$(dirname "$0")/lib.sh"
e2e_begin

# default_file W: setting.ini as a fresh start writes it on a screen that clips its width to
# W, with this machine's own place and size after the seventeen keys.
default_file() {
  sed "s/^W=250\r\$/W=$1\r/" "$E2E_DIR/fixtures/default-setting.ini"
  e2e_own_section "${E2E_HOSTNAME:-$(hostname)}" 100 500 "$1" 250
}

# A fresh start writes the settings file with every default, and the window stands there.
memo=$E2E_WORK/fresh
e2e_memo_start "$memo" || exit 1
check "a fresh start writes the default settings byte for byte" \
  cmp "$memo/setting.ini" <(default_file 250)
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
# Every apply writes what it applied, the start-up's too.
clipped_written() {
  head -n 5 "$memo/setting.ini" | cmp - <(printf '[Setting]\r\nLEFT=923\r\nTOP=667\r\nW=100\r\nH=100\r\n')
}
check "the clipped place and size are written back" clipped_written
check "the program writes no file into its current folder" test ! -e "$E2E_WORK/setting.ini"
# The exit button lies 20 pixels from the right and the bottom: 23..80 x 54..80.
e2e_click_widget "$MEMO_WIN" 50 66
check "the exit button ends the program" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0

# On a 640x480 screen a fresh start clips the window to 139 wide, and writes that width. A
# desktop of its own, beside the first.
big_display=$DISPLAY
desktop_start "$E2E_WORK/small-desk" 640x480 && desktop_start_wm "$E2E_WORK/small-desk" || exit 1
small_display=$DISPLAY
memo=$E2E_WORK/small
e2e_memo_start "$memo" || exit 1
check "on a 640x480 screen a fresh window stands at 500,100 with 139x250" \
  test "$(win_geom "$MEMO_WIN")" = "500 100 139 250"
check "... and the file says so, byte for byte" cmp "$memo/setting.ini" <(default_file 139)
kill -TERM "$MEMO_PID"
check "... and ends on SIGTERM" e2e_memo_wait_exit 10

# Two machines take turns on one synced setting.ini: a desk on the 1024x768 screen and a laptop
# on the 640x480 one. Each comes back at its own place and size, the laptop's clipped to its
# screen; each start writes [Setting] as it applied it.
if ((${#E2E_UTS[@]})); then
  memo=$E2E_WORK/shared
  mkdir -p "$memo"
  printf '[Setting]\r\nTOP=200\r\nLEFT=600\r\nW=400\r\nH=300\r\n' >"$memo/setting.ini"
  # take_turn HOST DISPLAY: one start and orderly end of the memo as HOST; prints its window's
  # "X Y W H".
  take_turn() {
    local geometry
    DISPLAY=$2 E2E_HOSTNAME=$1 e2e_memo_start "$memo" || return 1
    geometry=$(DISPLAY=$2 win_geom "$MEMO_WIN")
    kill -TERM "$MEMO_PID"
    e2e_memo_wait_exit 10 || return 1
    echo "$geometry"
  }
  desk="600 200 400 300" laptop="539 200 100 279"
  check "the desk starts at 600,200 with 400x300" test "$(take_turn desk "$big_display")" = "$desk"
  check "the laptop's first start takes that, clipped to 539,200 with 100x279" \
    test "$(take_turn laptop "$small_display")" = "$laptop"
  check "the desk comes back at its own place" test "$(take_turn desk "$big_display")" = "$desk"
  check "the laptop comes back at its own" test "$(take_turn laptop "$small_display")" = "$laptop"
  check "... and the file holds what the laptop applied, and each machine's own" cmp "$memo/setting.ini" \
    <(printf '[Setting]\r\nTOP=200\r\nLEFT=539\r\nW=100\r\nH=279\r\nCONF_Visible=1\r\nEND_Visible=1\r\n'
      sed -n '/^\[BG\]/,$p' "$E2E_DIR/fixtures/default-setting.ini"
      e2e_own_section desk 200 600 400 300
      e2e_own_section laptop 200 539 100 279)
  # A hand edit of [Setting] (its LEFT alone) wins at the next start, whichever machine it is.
  sed -i '0,/^LEFT=539\r$/s//LEFT=30\r/' "$memo/setting.ini"
  check "a hand edit of [Setting] takes effect at the desk's next start" \
    test "$(take_turn desk "$big_display")" = "30 200 100 279"
  check "... and the laptop then comes back at its own" \
    test "$(take_turn laptop "$small_display")" = "$laptop"
else
  echo "SKIP (part): two machines need host names of their own, and no UTS namespace may be made here"
fi
export DISPLAY=$big_display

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

#!/usr/bin/env bash
# The real memo at the edges of its folder and its boxes: a folder whose name is CP932 bytes
# (not valid UTF-8) keeps its own memo.txt; a signal ends the memo while the start-up error box
# or the exit save's error box waits for the user, through the orderly end (the exit save runs);
# a second start and the tray's clicks bring the waiting box forward.
dir=$(dirname "$0")
source "$dir/../e2e/lib.sh"
e2e_begin

no_ticks() { printf '[SAVE]\r\nInterval=0\r\n' >"$1"; }
# box_win: the memo's visible dialog window (an error report), if one is open.
box_win() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$MEMO_PID" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && { echo "$w"; return; }
  done
}
box_open() { [ -n "$(box_win)" ]; }

# A folder named メモ in CP932, as unzip makes of a Windows zip's names.
memo=$E2E_WORK/$'\x83\x81\x83\x82'
mkdir -p "$memo"
no_ticks "$E2E_WORK/no-ticks.ini"
printf 'old\r\n' >"$memo/memo.txt"
e2e_memo_start "$memo" "$E2E_WORK/no-ticks.ini" || exit 1
e2e_click_widget "$MEMO_WIN" 60 60
e2e_key ctrl+End
e2e_type "typed"
e2e_click_widget "$MEMO_WIN" 200 217
check "CP932 folder: the memo ends" e2e_memo_wait_exit 10
check "... its memo.txt holds the loaded and the typed text" \
  test "$(cat "$memo/memo.txt")" = $'old\r\ntyped'
check "... its backup.txt the text as loaded" test "$(cat "$memo/backup.txt")" = $'old\r'
check "... and nothing was written outside it" \
  test ! -e "$E2E_WORK/memo.txt" -a ! -e /memo.txt -a ! -e "$E2E_WORK/setting.ini"

for sig in TERM INT HUP; do
  # Start-up: setting.ini cannot be written (a folder in its place) and is reported.
  memo=$E2E_WORK/startup-$sig
  mkdir -p "$memo/setting.ini"
  printf 'kept\r\n' >"$memo/memo.txt"
  e2e_memo_start "$memo" || exit 1
  check "SIG$sig, start-up box: the box opens" wait_for 10 box_open
  kill -s "$sig" "$MEMO_PID"
  check "... the memo ends" e2e_memo_wait_exit 2
  check "... through the exit save (backup.txt made, memo.txt kept)" \
    test "$(cat "$memo/backup.txt")" = $'kept\r' -a "$(cat "$memo/memo.txt")" = $'kept\r'

  # The exit save's box: memo.txt is a link to a pipe, which is never replaced.
  memo=$E2E_WORK/exit-$sig
  mkdir -p "$memo"
  mkfifo "$memo/pipe"
  ln -s pipe "$memo/memo.txt"
  e2e_memo_start "$memo" "$E2E_WORK/no-ticks.ini" || exit 1
  e2e_click_widget "$MEMO_WIN" 200 217
  check "SIG$sig, exit save's box: the box opens" wait_for 10 box_open
  kill -s "$sig" "$MEMO_PID"
  check "... the memo ends" e2e_memo_wait_exit 2
  check "... leaving the pipe a pipe" test -p "$memo/pipe" -a -L "$memo/memo.txt"
done

# A second start while the start-up box waits brings the box forward (as the tray's clicks
# do), then a signal still ends the memo.
memo=$E2E_WORK/second
mkdir -p "$memo/setting.ini"
e2e_memo_start "$memo" || exit 1
check "second start: the start-up box opens" wait_for 10 box_open
box=$(box_win)
other_window_open || exit 1
check "... another window covers it" wait_for 10 raise_other
(cd "$E2E_WORK" && env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$memo/velmora")
check "... the second start ends" test $? = 0
check "... bringing the box to the front" wait_for 5 stacked_above "$box" "$OTHER_WIN"
kill -TERM "$MEMO_PID"
check "... and a signal still ends the memo" e2e_memo_wait_exit 2

# The tray while the autosave's failure box waits (memo.txt leads to a pipe): the icon's left
# and right clicks bring the box to the front of the window that covered it.
memo=$E2E_WORK/tray
mkdir -p "$memo"
mkfifo "$memo/pipe"
ln -s pipe "$memo/memo.txt"
printf '[SAVE]\r\nInterval=1\r\n' >"$E2E_WORK/one-second.ini"
e2e_memo_start "$memo" "$E2E_WORK/one-second.ini" || exit 1
e2e_click_widget "$MEMO_WIN" 60 60
e2e_type "x"
check "tray: the autosave's box opens" wait_for 10 box_open
box=$(box_win)
check "... another window covers it" wait_for 10 raise_other
read -r x y w h < <(win_geom "$(tray_icon_win)")
e2e_click $((x + w / 2)) $((y + h / 2)) 1
check "... a left click on the icon brings the box forward" wait_for 5 stacked_above "$box" "$OTHER_WIN"
check "... another window covers it again" wait_for 10 raise_other
e2e_click $((x + w / 2)) $((y + h / 2)) 3
check "... and so does a right click" wait_for 5 stacked_above "$box" "$OTHER_WIN"
kill -TERM "$MEMO_PID"
check "... and a signal ends the memo" e2e_memo_wait_exit 2
check "... leaving the pipe a pipe" test -p "$memo/pipe" -a -L "$memo/memo.txt"
e2e_end

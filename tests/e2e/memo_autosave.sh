#!/usr/bin/env bash
# The memo's text on a real desktop: typed text reaches memo.txt at the next autosave tick,
# with backup.txt holding the file as it was before; and every way to end the program (the
# exit button, Alt+F4, SIGTERM, SIGINT, SIGHUP) saves the last words typed.
source "$(dirname "$0")/lib.sh"
e2e_begin

# bytes_are FILE PRINTF_FORMAT: FILE holds exactly these bytes.
bytes_are() { cmp -s "$1" <(printf "$2"); }

# settings_with_interval SECONDS: a settings file with that autosave interval.
settings_with_interval() {
  local ini=$E2E_WORK/interval-$1.ini
  printf '[SAVE]\r\nInterval=%s\r\n' "$1" >"$ini"
  echo "$ini"
}

# type_at_end TEXT: clicks into the memo, goes to the end of its text and types TEXT.
type_at_end() {
  e2e_click_widget "$MEMO_WIN" 60 60
  e2e_key ctrl+End
  e2e_type "$1"
}

# A tick every second: memo.txt follows the typing, backup.txt keeps the previous file.
memo=$E2E_WORK/autosave
mkdir -p "$memo"
printf 'first line\r\n' >"$memo/memo.txt"
e2e_memo_start "$memo" "$(settings_with_interval 1)" || exit 1
type_at_end hello
check "typed text reaches memo.txt at a tick" \
  wait_for 10 bytes_are "$memo/memo.txt" 'first line\r\nhello'
check "... and backup.txt holds the file as loaded" \
  bytes_are "$memo/backup.txt" 'first line\r\n'
# A new line, then "漢字", in CP932.
e2e_key Return
e2e_type 漢字
check "Japanese is saved in CP932 with CR LF" \
  wait_for 10 bytes_are "$memo/memo.txt" 'first line\r\nhello\r\n\x8a\xbf\x8e\x9a'
check "... and backup.txt holds the first save" \
  bytes_are "$memo/backup.txt" 'first line\r\nhello'
e2e_screenshot memo-autosave
kill -TERM "$MEMO_PID"
check "SIGTERM ends the program" e2e_memo_wait_exit 10

# No ticks at all (interval 0): only the exit save can write what is typed last.
# end_with HOW: starts a memo, types, ends it in that way, and checks the exit save.
end_with() {
  local how=$1
  memo=$E2E_WORK/exit-$how
  mkdir -p "$memo"
  printf 'before\r\n' >"$memo/memo.txt"
  e2e_memo_start "$memo" "$(settings_with_interval 0)" || return 1
  type_at_end "by $how"
  # The keys have reached the text before memo.txt is looked at, and before a signal, which
  # comes by another way than they did. (A save before the end would also show in backup.txt
  # below: the save at the end backs up memo.txt as it then is.)
  e2e_input_handled
  check "$how: nothing is saved before the end (interval 0)" \
    bytes_are "$memo/memo.txt" 'before\r\n'
  case $how in
    button) e2e_click_widget "$MEMO_WIN" 200 217 ;; # the exit button: 173..230 x 204..230
    alt-f4) e2e_key alt+F4 ;;
    *) kill -s "$how" "$MEMO_PID" ;;
  esac
  check "$how ends the program" e2e_memo_wait_exit 10
  check "... with exit code 0" test "$MEMO_STATUS" = 0
  check "... after saving the typed text" bytes_are "$memo/memo.txt" "before\r\nby $how"
  check "... and refreshing backup.txt from the old file" \
    bytes_are "$memo/backup.txt" 'before\r\n'
}
for how in button alt-f4 TERM INT HUP; do
  end_with "$how" || exit 1
done

e2e_end

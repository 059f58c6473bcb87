#!/usr/bin/env bash
# One memo per folder: a second start from the folder of a running memo brings that memo to the
# front and ends at once, touching no file and leaving none behind; a memo killed outright
# leaves nothing that stops the next start.
source "$(dirname "$0")/lib.sh"
e2e_begin

memo=$E2E_WORK/memo
mkdir -p "$memo"
printf 'before\r\n' >"$memo/memo.txt"
# No autosave ticks: the files change only when the memo ends.
printf '[SAVE]\r\nInterval=0\r\n' >"$memo/setting.ini"
e2e_memo_start "$memo" || exit 1
FIRST_PID=$MEMO_PID
e2e_click_widget "$MEMO_WIN" 60 60
e2e_type "typed in the first "

# folder_state: every name in the memo's folder with its size and checksum.
folder_state() { (cd "$memo" && find . -printf '%p %s\n' | sort && md5sum -- * | sort); }
before=$(folder_state)

other_window_open || exit 1
check "another window covers the memo" cover_memo

SECOND_STATUS=
start_second() {
  (cd "$E2E_WORK" && exec env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    "$memo/velmora" >"$E2E_WORK/second.log" 2>&1)
  SECOND_STATUS=$?
}
start_second &
SECOND_PID=$!
second_gone() { ! kill -0 "$SECOND_PID" 2>/dev/null; }
check "a second start from the same folder ends" wait_for 10 second_gone
wait "$SECOND_PID"
check "... with exit code 0" test $? = 0
check "... saying nothing" test ! -s "$E2E_WORK/second.log"
check "... bringing the running memo to the front" wait_for 5 memo_in_front
check "... which runs on" kill -0 "$FIRST_PID"
check "... with no window of its own" test "$(xdotool search --onlyvisible --name '^Zendory$' 2>/dev/null | wc -l)" = 1
check "... and every file in the folder as it was, none added" test "$(folder_state)" = "$before"

# The memo that was brought forward has the keyboard and keeps what was typed in it.
e2e_type "and after"
e2e_click_widget "$MEMO_WIN" 200 217
check "the first memo ends through its exit button" e2e_memo_wait_exit 10
check "... with its text saved" grep -q 'typed in the first and after' "$memo/memo.txt"

# A killed memo leaves no lock behind: the next start from its folder runs.
e2e_memo_start "$memo" || exit 1
kill -9 "$MEMO_PID"
wait "$MEMO_PID" 2>/dev/null
check "after a kill the next start from the folder runs" e2e_memo_start "$memo"
e2e_click_widget "$MEMO_WIN" 200 217
check "... and ends as usual" e2e_memo_wait_exit 10

e2e_end

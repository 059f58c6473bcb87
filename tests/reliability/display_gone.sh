#!/usr/bin/env bash
# The X server goes away while the memo saves and text is typed (an X session that ends
# without asking its programs, a crashed Xwayland): Qt ends the program there and then, and
# the memo first saves what was typed, or says on its error output why it could not, with no
# box on a screen that is gone. Each case has an X server of its own, which it ends.
dir=$(dirname "$0")
source "$dir/../e2e/lib.sh"
source "$dir/underload.sh"

# end_x_server: ends the X server of the desktop started last, as the end of a session does.
end_x_server() {
  kill -TERM "${DESKTOP_PIDS[-2]}" # Xvfb; IceWM comes after it
}

# Under load: some megabytes saved every second while typing.
e2e_begin
memo=$E2E_WORK/load
load_memo_folder "$memo"
cp "$memo/memo.txt" "$E2E_WORK/loaded"
text=$(typed_text load)
file_bytes "$text" >"$E2E_WORK/typed"
file_bytes "$text" | cat "$memo/memo.txt" - >"$E2E_WORK/expected"
whole_prefixes "$text"
e2e_memo_start "$memo" || exit 1
start_typing "$text"
wait "$TYPIST"
# The memo has every key before its X server goes: keys still on their way would go with it.
e2e_input_handled
end_x_server
check "under load: the end of the X server ends the memo" e2e_memo_wait_exit 20
check "... with Qt's exit code 1" test "$MEMO_STATUS" = 1
[ "$MEMO_STATUS" = 1 ] ||
  { echo "  exit status $MEMO_STATUS; its error output ends:"; tail -n 5 "$memo/stderr.log" | sed 's/^/    /'; }
check "... which says the window system went away" \
  grep -q 'window system went away' "$memo/stderr.log"
check "... memo.txt holding the text as loaded and all that was typed" \
  cmp "$memo/memo.txt" "$E2E_WORK/expected"
check "... backup.txt one whole earlier text of it" \
  is_typed_prefix "$memo/backup.txt" "$E2E_WORK/loaded" "$E2E_WORK/typed"
check "... and nothing else beside them" only_memo_files "$memo"

# A save that cannot be made: memo.txt made read-only while the memo runs. No box can say so.
e2e_begin
memo=$E2E_WORK/readonly
mkdir -p "$memo"
printf 'before\r\n' >"$memo/memo.txt"
e2e_memo_start "$memo" || exit 1
e2e_click_widget "$MEMO_WIN" 60 60
e2e_key ctrl+End
e2e_type 'never saved'
chmod a-w "$memo/memo.txt"
e2e_input_handled
end_x_server
check "read-only memo.txt: the end of the X server ends the memo" e2e_memo_wait_exit 20
check "... with Qt's exit code 1" test "$MEMO_STATUS" = 1
check "... which says on its error output that memo.txt could not be saved" \
  grep -q 'memo.txt' "$memo/stderr.log"
check "... and nothing of the window system going away having saved it" \
  eval '! grep -q "memo.txt holds" "$memo/stderr.log"'
check "... memo.txt holding what it held" cmp "$memo/memo.txt" <(printf 'before\r\n')

e2e_end

#!/usr/bin/env bash
# ./run's part on a desktop: the memo started detached from the terminal, a second launch that
# finds it running, a rebuild that ends the old program (saving its text) and starts the new
# one, and an uninstall that first ends the running memo, which saves the last words typed.
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$E2E_DIR/../.." && pwd)
export HOME=$E2E_WORK/home XDG_DATA_HOME= XDG_CONFIG_HOME=
mkdir -p "$HOME"
source "$source_dir/scripts/integration.sh"
source "$source_dir/scripts/launcher.sh"
e2e_begin
# The memo as the tests start it (lib.sh), but through the launcher.
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
unset DBUS_SESSION_BUS_ADDRESS

folder="$E2E_WORK/my memo"
install_program "$VELMORA_BIN" "$folder"
install_entries "$folder"
# No autosave: only the orderly end can save what is typed.
printf '[SAVE]\r\ninterval=0\r\n' >"$folder/setting.ini"

# ended PID: the process has ended (nothing may reap a detached memo here: a zombie has ended).
ended() { ! running_any "$1"; }

# type_into_memo PID TEXT: types TEXT at the end of the memo of process PID, and waits until
# the memo has it (what ends the memo next is a signal, which comes by another way).
type_into_memo() {
  wait_for 20 capture MEMO_WIN window_of_pid "$1" Zendory || return 1
  e2e_click_widget "$MEMO_WIN" 60 60
  e2e_key ctrl+End
  e2e_type "$2"
  e2e_input_handled
}

out=$(launch "$folder")
MEMO_PID=$(memo_pids "$folder")
check "the launcher says where the memo runs and how to start it from the menu" \
  eval 'grep -qF "Velmora runs from $folder (pid $MEMO_PID)" <<<"$out" &&
        grep -qF "start it from the menu: \"Velmora (my memo)\"" <<<"$out"'
check "the memo runs in a session of its own, its output in the folder's log" \
  eval 'test "$(ps -o sid= -p "$MEMO_PID" | tr -d " ")" = "$MEMO_PID" &&
        test "$(readlink "/proc/$MEMO_PID/fd/1")" = "$folder/velmora.log" &&
        test "$(readlink "/proc/$MEMO_PID/fd/0")" = /dev/null'
out=$(launch "$folder")
check "a second launch says the memo already runs, and starts none" \
  eval 'grep -qF "Velmora already runs from $folder (pid $MEMO_PID" <<<"$out" &&
        test "$(memo_pids "$folder")" = "$MEMO_PID"'

type_into_memo "$MEMO_PID" "typed before the rebuild" || exit 1
# A rebuilt program: another file (a byte more) that runs the same.
cp "$VELMORA_BIN" "$E2E_WORK/rebuilt" && printf '\0' >>"$E2E_WORK/rebuilt"
install_program "$E2E_WORK/rebuilt" "$folder"
old_pid=$MEMO_PID
out=$(launch "$folder")
MEMO_PID=$(memo_pids "$folder")
echo "$out"
check "after a rebuild the old memo ends, its text saved, and the new program runs" \
  eval 'grep -q "rebuilt" <<<"$out" && ended "$old_pid" &&
        grep -q "typed before the rebuild" "$folder/memo.txt" &&
        test -n "$MEMO_PID" && test "$MEMO_PID" != "$old_pid" &&
        test "/proc/$MEMO_PID/exe" -ef "$folder/velmora"'

type_into_memo "$MEMO_PID" " and the last words" || exit 1
VELMORA_DIR=$folder "$source_dir/run" --uninstall >"$E2E_WORK/uninstall.out" 2>&1
status=$?
check "uninstall ends the running memo first, and succeeds" \
  eval '((status == 0)) && ended "$MEMO_PID"'
check "... whose last typed words are in memo.txt" grep -q "and the last words" "$folder/memo.txt"
check "... and removes the program, keeping the memo's files" \
  eval 'test ! -e "$folder/velmora" && test -f "$folder/setting.ini"'
# The memos ran on an X display without a session bus: none launched one of its own for the
# display (dbus-launch and its bus would outlive them).
launched_bus() {
  local p
  for p in $(pgrep -x dbus-launch) $(pgrep -f 'dbus-daemon .*--session'); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && return 0
  done
  return 1
}
check "... and no bus launched for the display is left behind" eval '! launched_bus'
MEMO_PID=
e2e_end

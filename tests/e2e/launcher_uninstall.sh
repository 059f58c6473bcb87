#!/usr/bin/env bash
# ./run's part on a desktop: the memo started detached from the terminal, a second launch that
# finds it running, a rebuild that ends the old program (saving its text) and starts the new
# one, and an uninstall that first ends the running memo, which saves the last words typed;
# all as an ordinary user under ./run's shell options.
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$E2E_DIR/../.." && pwd)
e2e_begin
# The memo as the tests start it (lib.sh), but through the launcher.
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
unset DBUS_SESSION_BUS_ADDRESS

# The launcher runs as an ordinary user, with ./run's shell options, from a copy of what ./run
# uses: the user may not reach the tree (a clone in a folder of root's own, mode 0700), and
# may not look into other users' processes. As root a throwaway system user is made.
LAUNCH_USER=$(e2e_ordinary_user) || exit 1
tree=$E2E_WORK/tree
mkdir -p "$tree/resources" "$E2E_WORK/home"
cp -r "$source_dir/run" "$source_dir/scripts" "$source_dir/desktop" "$tree/"
cp -r "$source_dir/resources/icons" "$tree/resources/"
cp "$VELMORA_BIN" "$E2E_WORK/velmora"
chmod 755 "$E2E_WORK"
chown -R "$LAUNCH_USER:" "$tree" "$E2E_WORK/home" "$E2E_WORK/velmora"

# as_user SCRIPT ARGS...: SCRIPT run by bash as the user, under set -euo pipefail, with the
# launcher's functions sourced and a user's environment.
as_user() {
  local become=() script=$1
  shift
  [ "$(id -u)" = 0 ] && become=(setpriv --reuid="$LAUNCH_USER" --regid="$(id -g "$LAUNCH_USER")" --clear-groups)
  "${become[@]}" env -i PATH=/usr/bin:/bin HOME="$E2E_WORK/home" DISPLAY="$DISPLAY" \
    QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    bash -c "set -euo pipefail; source '$tree/scripts/integration.sh'; source '$tree/scripts/launcher.sh'; $script" _ "$@"
}
# The harness's own look at processes (running_any) comes from the same functions, as root.
source "$source_dir/scripts/integration.sh"
launch() { as_user 'launch "$1"' "$1"; }
memo_pids() { as_user 'memo_pids "$1"' "$1"; }

folder="$E2E_WORK/home/my memo"
as_user 'install_program "$1" "$2" && install_entries "$2"' "$E2E_WORK/velmora" "$folder" || exit 1
# No autosave: only the orderly end can save what is typed.
printf '[SAVE]\r\ninterval=0\r\n' >"$folder/setting.ini"
chown "$LAUNCH_USER:" "$folder/setting.ini"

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
# The folder is not the default one: the hint says how to name it, and works as printed.
hint=$(grep -o 'VELMORA_DIR=.* ./run --autostart on' <<<"$out")
as_user "cd '$tree' && $hint" >/dev/null
check "... and how to start it at every login, a command that works as printed" \
  eval 'test -n "$hint" && test -f "$E2E_WORK/home/.config/autostart/$(entry_id "$folder").desktop"'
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
chown "$LAUNCH_USER:" "$E2E_WORK/rebuilt"
as_user 'install_program "$1" "$2"' "$E2E_WORK/rebuilt" "$folder"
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
as_user 'VELMORA_DIR=$1 "$2/run" --uninstall' "$folder" "$tree" >"$E2E_WORK/uninstall.out" 2>&1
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

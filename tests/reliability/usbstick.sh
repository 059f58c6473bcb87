#!/usr/bin/env bash
# The memo kept on a USB stick formatted on Windows: its folder on exFAT (through FUSE, on a
# loop device), where hard links and symbolic links cannot be made, permissions are not kept
# and times have whole seconds. The memo saves there, its backup taken by copy; one memo runs
# per folder; another program's change to memo.txt is taken in; SIGTERM ends it the orderly
# way; no temporary file is left. When the stick is full at the end, what was typed is kept on
# this machine. Needs root (a loop device and a mount); skipped otherwise.
source "$(dirname "$0")/../e2e/lib.sh"

skip() {
  echo "# skipped: $*"
  rm -rf "$E2E_WORK"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "a loop device and a mount need root"
for tool in mkfs.exfat mount.exfat-fuse losetup; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done

stick=$E2E_WORK/stick
LOOP=
stick_cleanup() {
  [ -n "$MEMO_PID" ] && kill -9 "$MEMO_PID" 2>/dev/null && wait_for 5 memo_gone
  MEMO_PID=
  mountpoint -q "$stick" && umount "$stick"
  [ -n "$LOOP" ] && losetup -d "$LOOP"
  e2e_cleanup
}
trap stick_cleanup EXIT

truncate -s 64M "$E2E_WORK/stick.img" && mkfs.exfat -L STICK "$E2E_WORK/stick.img" >/dev/null || exit 1
LOOP=$(losetup -f --show "$E2E_WORK/stick.img" 2>/dev/null) || skip "no loop device"
mkdir -p "$stick"
mount.exfat-fuse "$LOOP" "$stick" 2>/dev/null || skip "exFAT cannot be mounted here (FUSE)"
# What makes the stick a stick.
touch "$stick/probe"
check "on the stick hard links and symbolic links cannot be made" \
  eval '! ln "$stick/probe" "$stick/hard" 2>/dev/null && ! ln -s probe "$stick/soft" 2>/dev/null'
rm -f "$stick/probe"

e2e_begin
memo=$stick/memo
mkdir -p "$memo"
printf 'before\r\n' >"$memo/memo.txt"
printf '[SAVE]\r\nInterval=1\r\n' >"$E2E_WORK/ticks.ini"
e2e_memo_start "$memo" "$E2E_WORK/ticks.ini" || exit 1
check "the memo starts from the stick, saying nothing" test ! -s "$memo/stderr.log"

# memo_holds TEXT: memo.txt is TEXT, byte for byte.
memo_holds() { cmp -s "$memo/memo.txt" <(printf '%s' "$1"); }
# clock_past FILE: a file written now on the stick gets another time than FILE has (the
# stick's times have whole seconds).
clock_past() { touch "$stick/clock" && [ "$(stat -c %Y "$stick/clock")" != "$(stat -c %Y "$1")" ]; }
e2e_click_widget "$MEMO_WIN" 60 60
e2e_key ctrl+End
e2e_type "typed on the stick"
check "the autosave writes what was typed to the stick" \
  wait_for 10 memo_holds $'before\r\ntyped on the stick'
check "... backup.txt holding the text before, a copy of its own" \
  eval 'cmp -s "$memo/backup.txt" <(printf "before\r\n") && test "$(stat -c %h "$memo/backup.txt")" = 1'

# One memo per folder: the lock holds on the stick.
(cd "$E2E_WORK" && exec env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
  "$memo/velmora" >"$E2E_WORK/second.log" 2>&1) &
second=$!
check "a second start from the stick ends at once" wait_for 10 eval '! kill -0 $second 2>/dev/null'
check "... and the first runs on" kill -0 "$MEMO_PID"

# Another program (a sync engine, an editor on another machine) writes memo.txt in place, at
# its size: the memo tells the new text by its time, once the clock has left the second of
# the memo's own save. Taken in, the new first line shows in the memo window.
wait_for 5 clock_past "$memo/memo.txt" ||
  echo "the stick's clock did not leave the second of the memo's save" >&2
rm -f "$stick/clock"
win_shot "$MEMO_WIN" "$E2E_WORK/before-theirs.png"
printf 'BEFORE\r\ntyped on the stick' >"$memo/memo.txt"
wait_for 10 looks_changed "$MEMO_WIN" "$E2E_WORK/before-theirs.png" ||
  echo "the memo window did not change after the other program's write" >&2
e2e_type "!"
check "another program's text is taken in, and what is typed after it saved" \
  wait_for 10 memo_holds $'BEFORE\r\ntyped on the stick!'

e2e_type " end"
# SIGTERM comes by another way than the keys: the memo first has them all.
e2e_input_handled
kill -TERM "$MEMO_PID"
check "SIGTERM ends the memo" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0
check "... having saved the last keys" memo_holds $'BEFORE\r\ntyped on the stick! end'
check "... leaving no temporary file on the stick" \
  test "$(cd "$memo" && ls -A | sort | tr '\n' ' ')" = ".velmora.lock backup.txt memo.txt setting.ini stderr.log velmora "

# The stick fills up, and the user ends the memo: the save at the end fails, and what was
# typed is kept on this machine, which the box says.
printf '[SAVE]\r\nInterval=0\r\n' >"$E2E_WORK/no-ticks.ini"
e2e_memo_start "$memo" "$E2E_WORK/no-ticks.ini" || exit 1
e2e_click_widget "$MEMO_WIN" 60 60
e2e_key ctrl+End
e2e_type " and more"
# The last clusters too, one small file each.
dd if=/dev/zero of="$stick/filler" bs=1M status=none 2>/dev/null
for i in $(seq 64); do head -c 4096 /dev/zero 2>/dev/null >"$stick/filler$i" || break; done
e2e_click_widget "$MEMO_WIN" 200 217
box_open() { xdotool search --onlyvisible --pid "$MEMO_PID" --name '^Zendory$' 2>/dev/null | grep -vqx "$MEMO_WIN"; }
check "the stick full, the save at the end fails, and a box says so" wait_for 10 box_open
e2e_screenshot usbstick-full
kept_holds() {
  cmp -s "$E2E_WORK"/state/velmora/*/unsaved-*.txt <(printf '%s' "$1")
}
check "... what was typed is kept on this machine" \
  kept_holds $'BEFORE\r\ntyped on the stick! end and more'
xdotool key Return
check "... and the memo ends once the box is closed" e2e_memo_wait_exit 10
check "... leaving memo.txt the text it held" memo_holds $'BEFORE\r\ntyped on the stick! end'
e2e_end

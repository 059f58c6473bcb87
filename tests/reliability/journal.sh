#!/usr/bin/env bash
# The crash journal with the real memo: text typed, the journal written about a second later
# in the local state folder (private, memo.txt untouched until the autosave's time), the memo
# killed with SIGKILL: the next start has the text back as one undo step, says so, and saves it
# at its next tick. Once in a folder with a memo.txt, once in a fresh one that never had one.
# Then the end of a memo whose folder and state folder were both made read-only while it ran:
# the exit save fails, the text goes to the user's runtime folder, and the box says where.
dir=$(dirname "$0")
source "$dir/../e2e/lib.sh"
e2e_begin

printf '[SAVE]\r\nInterval=600\r\n' >"$E2E_WORK/no-tick-soon.ini"
printf '[SAVE]\r\nInterval=1\r\n' >"$E2E_WORK/tick-every-second.ini"
printf '[SAVE]\r\nInterval=0\r\n' >"$E2E_WORK/no-ticks.ini"

# journal_of STATE_HOME: the journal file of the one memo folder that has one there.
journal_of() { ls "$1"/velmora/*/journal.txt 2>/dev/null | head -n1; }
# journal_body STATE_HOME: the journal's bytes after its header line.
journal_body() { tail -n +2 "$(journal_of "$1")" 2>/dev/null; }
# journal_holds STATE_HOME FILE: the journal holds FILE's bytes.
journal_holds() { [ -n "$(journal_of "$1")" ] && cmp -s <(journal_body "$1") "$2"; }
no_journal() { [ -z "$(journal_of "$1")" ]; }
memo_holds() { cmp -s "$memo/memo.txt" "$1"; }
notices() { cat "$memo/stderr.log" 2>/dev/null | grep -c 'notice: 前回保存されないまま終了した'; }

state=$E2E_WORK/state
typed=' typed, then killed'
for folder in with-memo fresh; do
  memo=$E2E_WORK/$folder
  loaded=$E2E_WORK/$folder.loaded     # the text the first start shows
  expected=$E2E_WORK/$folder.expected # ... with what was typed
  mkdir -p "$memo"
  [ "$folder" = with-memo ] && printf 'BEFORE\r\n' >"$memo/memo.txt"
  e2e_memo_start "$memo" "$E2E_WORK/no-tick-soon.ini" || exit 1
  e2e_click_widget "$MEMO_WIN" 60 60
  e2e_key ctrl+End
  e2e_type "$typed"
  if [ "$folder" = with-memo ]; then
    printf 'BEFORE\r\n' >"$loaded"
  else
    # The default text that the memo shows: what the journal holds before what was typed.
    wait_for 20 eval 'journal_body "$state" | grep -q -- "$typed\$"'
    journal_body "$state" | head -c -${#typed} >"$loaded"
    check "$folder: the default text was shown" grep -q Velmora "$loaded"
  fi
  { cat "$loaded"; printf '%s' "$typed"; } >"$expected"
  check "$folder: the journal holds what was typed, a second later" \
    wait_for 20 journal_holds "$state" "$expected"
  check "... private to its owner" test "$(stat -c %a "$(journal_of "$state")")" = 600
  if [ "$folder" = with-memo ]; then
    check "... memo.txt untouched before the autosave's time" memo_holds "$loaded"
  else
    check "... memo.txt not made before the autosave's time" test ! -e "$memo/memo.txt"
  fi
  kill -KILL "$MEMO_PID"
  wait "$MEMO_PID" 2>/dev/null
  MEMO_PID=

  e2e_memo_start "$memo" "$E2E_WORK/tick-every-second.ini" || exit 1
  check "$folder, the next start: it says it took the text in" test "$(notices)" = 1
  check "... and its next tick saves it" wait_for 20 memo_holds "$expected"
  check "... after which the journal goes" wait_for 20 no_journal "$state"
  e2e_click_widget "$MEMO_WIN" 60 60
  e2e_key ctrl+z
  check "... one undo step takes all of it back (and the tick saves that)" \
    wait_for 20 memo_holds "$loaded"
  e2e_input_handled
  kill -TERM "$MEMO_PID"
  check "... and the memo ends in order" e2e_memo_wait_exit 20
done

# Both folders read-only at the end. Root writes into read-only folders, so as root the memo
# runs as an ordinary user, in folders of that user's.
chmod 755 "$E2E_WORK"
become=()
user=$(id -un)
if [ "$(id -u)" = 0 ]; then
  user=$(e2e_ordinary_user) || exit 1
  become=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
fi
memo=$E2E_WORK/read-only
own_state=$E2E_WORK/user-state
runtime=$E2E_WORK/user-runtime
mkdir -p "$memo" "$own_state"
mkdir -m 700 "$runtime"
printf 'BEFORE\r\n' >"$memo/memo.txt"
cp "$VELMORA_BIN" "$memo/velmora"
cp "$E2E_WORK/no-ticks.ini" "$memo/setting.ini"
chown -R "$user:" "$memo" "$own_state" "$runtime"
(cd "$E2E_WORK" && exec "${become[@]}" env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb \
  LC_ALL=C.UTF-8 XDG_STATE_HOME="$own_state" XDG_RUNTIME_DIR="$runtime" \
  setsid "$memo/velmora" >>"$memo/stderr.log" 2>&1) &
MEMO_PID=$!
wait_for 20 capture MEMO_WIN window_of_pid "$MEMO_PID" Zendory ||
  { echo "the memo window did not appear" >&2; exit 1; }
e2e_click_widget "$MEMO_WIN" 60 60
e2e_key ctrl+End
e2e_type "kept elsewhere"
printf 'BEFORE\r\nkept elsewhere' >"$E2E_WORK/kept.expected"
check "read-only at the end: the journal is written first" \
  wait_for 20 journal_holds "$own_state" "$E2E_WORK/kept.expected"
chmod 555 "$memo" "$own_state"/velmora/*
box_open() {
  xdotool search --onlyvisible --pid "$MEMO_PID" --name '^Zendory$' 2>/dev/null |
    grep -vqx "$MEMO_WIN"
}
e2e_click_widget "$MEMO_WIN" 200 217
check "... the exit save fails, and a box says so" wait_for 20 box_open
e2e_screenshot journal-read-only-end
kept=$(grep -o "$runtime/velmora-unsaved-[^ ]*\.txt" "$memo/stderr.log" | head -n1)
check "... naming a file in the user's runtime folder" test -n "$kept"
check "... which holds the text" cmp -s "$kept" "$E2E_WORK/kept.expected"
check "... private to its owner" test "$(stat -c '%a %U' "$kept")" = "600 $user"
xdotool key Return
check "... and the memo ends once the box is closed" e2e_memo_wait_exit 20
printf 'BEFORE\r\n' >"$E2E_WORK/before"
check "... leaving memo.txt as it was" memo_holds "$E2E_WORK/before"
chmod 755 "$memo" "$own_state"/velmora/*
e2e_end

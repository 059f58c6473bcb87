#!/usr/bin/env bash
# A power cut under the real memo's save at its end: the memo runs on the power-cut disk
# (tests/reliability/powercut/powercut.c, preloaded), with the autosave off, text is typed and
# the exit button pressed. The memo's folder is then rebuilt as the disk would hold it after a
# power cut (tst_powercut rebuild): once the program has ended, memo.txt holds the typed text
# and backup.txt the text before it; cut at any step of the end's save, each is one whole
# text, the old or the new.
# Environment: POWERCUT_SHIM (the preloaded disk) and POWERCUT_TOOL (tst_powercut).
dir=$(dirname "$0")
source "$dir/../e2e/lib.sh"
e2e_begin

old=$'old\r\n'
new=$'old\r\ntyped'

# run_memo NAME STEP: a fresh folder NAME with memo.txt "old" and no ticks, the memo started
# on the disk, the power going at step STEP (0: never); types, and presses the exit button.
# Sets MEMO and MODEL, and STEPS_TYPED, the steps taken before the exit button.
run_memo() {
  MEMO=$E2E_WORK/$1
  MODEL=$E2E_WORK/$1-model
  mkdir -p "$MEMO"
  cp "$VELMORA_BIN" "$MEMO/velmora"
  printf '[SAVE]\r\nInterval=0\r\n' >"$MEMO/setting.ini"
  printf '%s' "$old" >"$MEMO/memo.txt"
  (cd "$E2E_WORK" && exec env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    setsid env LD_PRELOAD="$POWERCUT_SHIM" POWERCUT_FOLDERS="$MEMO" POWERCUT_MODEL="$MODEL" \
    POWERCUT_STEP="$2" POWERCUT_IGNORE=velmora "$MEMO/velmora" >>"$MODEL.log" 2>&1) &
  MEMO_PID=$!
  MEMO_STATUS=
  STEPS_TYPED=
  if wait_for 20 capture MEMO_WIN window_of_pid "$MEMO_PID" Zendory; then
    e2e_click_widget "$MEMO_WIN" 60 60
    e2e_key ctrl+End
    e2e_type "typed"
    STEPS_TYPED=$(cat "$MODEL/steps" 2>/dev/null || echo 0)
    e2e_click_widget "$MEMO_WIN" 200 217
  fi
  e2e_memo_wait_exit 20
}

rebuild() { POWERCUT_IGNORE=velmora "$POWERCUT_TOOL" rebuild "$MODEL" "$MEMO"; }

one_whole() { cmp -s "$1" <(printf '%s' "$old") || cmp -s "$1" <(printf '%s' "$new"); }
old_or_none() { [ ! -e "$1" ] || cmp -s "$1" <(printf '%s' "$old"); }

run_memo ended 0
check "to the end: the memo ends by itself" test "$MEMO_STATUS" = 0
check "... the disk as a power cut after the end leaves it" rebuild
check "... memo.txt holds the typed text" cmp -s "$MEMO/memo.txt" <(printf '%s' "$new")
check "... backup.txt the text before it" cmp -s "$MEMO/backup.txt" <(printf '%s' "$old")
typed=$STEPS_TYPED
total=$(cat "$MODEL/steps")
echo "# $typed steps up to the exit button, $total in all"
check "... the end's save took steps on the disk" test "$total" -gt "$typed"

for ((step = typed + 1; step <= total; step++)); do
  run_memo "cut-$step" "$step"
  check "cut at step $step of $total: the memo ended (status $MEMO_STATUS)" \
    test "$MEMO_STATUS" = 86 -o "$MEMO_STATUS" = 0
  check "... rebuilt" rebuild
  check "... memo.txt is one whole text" one_whole "$MEMO/memo.txt"
  check "... backup.txt is the old text or none" old_or_none "$MEMO/backup.txt"
done

e2e_end

#!/usr/bin/env bash
# Killed at any moment: the real memo on a virtual desktop, saving every second while text is
# typed without a pause, is killed with SIGKILL, round after round: every other time at a
# random moment, else in the middle of a save. After every kill memo.txt holds one whole text
# that the memo had (what it loaded followed by what was typed up to some moment: never
# empty, cut short or mixed), backup.txt holds the backup from before or one whole earlier text
# of memo.txt, and the crash journal, where it names the memo.txt that is there, holds one
# whole text of the round too. The next start loads memo.txt and takes in the journal exactly
# when it names that memo.txt and holds another text.
# KILLS sets the number of kills (default 25); the seed is printed first, and KILL_SEED=<seed>
# replays the same choices.
dir=$(dirname "$0")
source "$dir/../e2e/lib.sh"
source "$dir/underload.sh"
e2e_begin

kills=${KILLS:-25}
seed=${KILL_SEED:-$((SRANDOM % 1000000))}
RANDOM=$seed
echo "# $kills kills, seed $seed (replay: KILL_SEED=$seed)"

memo=$E2E_WORK/memo
before=$E2E_WORK/before # the files as the previous kill left them, and loaded: what the next
mkdir -p "$before"      # start shows (memo.txt, or the journal's text)
load_memo_folder "$memo"
cp "$memo/memo.txt" "$before/memo.txt"
cp "$memo/memo.txt" "$before/loaded"

# The crash journal: a header line "velmora journal 1 EXISTS SIZE MTIME_NS INODE" naming the
# memo.txt it was written over, then the text as memo.txt would hold it.
journal_file() { ls "$E2E_WORK"/state/velmora/*/journal.txt 2>/dev/null | head -n1; }
journal_body() { tail -n +2 "$(journal_file)"; }
# journal_names_memo: the journal was written over the memo.txt that is there now.
journal_names_memo() {
  local file header
  file=$(journal_file)
  [ -n "$file" ] && read -r header <"$file" || return 1
  [ "$header" = "velmora journal 1 1 $(stat -c '%s %.9Y %i' "$memo/memo.txt" | tr -d .)" ]
}
# journal_taken_next: the next start takes the journal in.
journal_taken_next() {
  journal_names_memo && ! cmp -s <(journal_body) "$memo/memo.txt"
}
notices() { cat "$memo/stderr.log" 2>/dev/null | grep -c 'notice: 前回保存されないまま終了した'; }

# backup_is_sound TYPED: backup.txt is the one from before this round, memo.txt as the round
# found it (the first save after taking in the journal), or a whole text of this round (the
# text loaded followed by part of what was typed) that memo.txt begins with.
backup_is_sound() {
  local backup=$memo/backup.txt
  if [ -e "$before/backup.txt" ]; then
    cmp -s "$backup" "$before/backup.txt" && return 0
  else
    [ -e "$backup" ] || return 0
  fi
  cmp -s "$backup" "$before/memo.txt" && return 0
  is_typed_prefix "$backup" "$before/loaded" "$1" &&
    cmp -s -n "$(size_of "$backup")" "$backup" "$memo/memo.txt"
}

# memo_is_sound TYPED: memo.txt is as the round found it, or a whole text of this round.
memo_is_sound() {
  cmp -s "$memo/memo.txt" "$before/memo.txt" ||
    is_typed_prefix "$memo/memo.txt" "$before/loaded" "$1"
}

# journal_is_sound TYPED: a journal that names memo.txt holds a whole text of this round.
journal_is_sound() {
  journal_names_memo || return 0
  journal_body >"$E2E_WORK/journal"
  is_typed_prefix "$E2E_WORK/journal" "$before/loaded" "$1"
}

# file_open: the memo has a file of its folder open (memo.txt or backup.txt being written).
file_open() {
  ls -l "/proc/$MEMO_PID/fd" 2>/dev/null | grep -v -e 'stderr.log' -e '\.velmora\.lock' |
    grep -q -- "-> $memo/"
}

# wait_for_save N: waits until the memo has opened a file for the Nth time from now (a save,
# at a tick after a change, or a write of the journal), counting its open files against
# IDLE_FILES. Polls with shell
# builtins alone, so as to see the file within microseconds.
wait_for_save() {
  local n files end=$((SECONDS + 5))
  for ((n = 0; n < $1; n++)); do
    files=(/proc/"$MEMO_PID"/fd/*)
    while ((${#files[@]} > IDLE_FILES && SECONDS < end)); do files=(/proc/"$MEMO_PID"/fd/*); done
    while ((${#files[@]} <= IDLE_FILES && SECONDS < end)); do files=(/proc/"$MEMO_PID"/fd/*); done
  done
}

# spin N: waits N polls of the memo's open files (microseconds each; a sleep would take longer
# than a save).
spin() {
  local i files
  for ((i = 0; i < $1; i++)); do files=(/proc/"$MEMO_PID"/fd/*); done
}

# sleep_ms N: N milliseconds. Here time is what is tested: the kill lands at a random moment
# of the memo's work, whatever it is doing then.
sleep_ms() { sleep "$(($1 / 1000)).$(printf '%03d' $(($1 % 1000)))"; }

made=0
journals_taken=0
survived=0
in_save=0
loads_seen=0
for ((round = 1; round <= kills; round++)); do
  text=$(typed_text "$round")
  file_bytes "$text" >"$E2E_WORK/typed"
  whole_prefixes "$text"
  moment=$((RANDOM % 3000))
  ((round % 2)) || moment=in-save
  saves=$((1 + RANDOM % 2))
  spins=$((RANDOM % 200))

  told=$(notices)
  taken=no
  journal_taken_next && taken=yes
  e2e_memo_start "$memo" || { check "round $round: the memo starts" false; break; }
  if [ "$taken" = yes ]; then
    journals_taken=$((journals_taken + 1))
    test "$(notices)" = $((told + 1))
  else
    test "$(notices)" = "$told"
  fi || {
    check "round $round: the start takes the journal in when it names memo.txt" false
    break
  }
  files=(/proc/"$MEMO_PID"/fd/*)
  IDLE_FILES=${#files[@]}
  start_typing "$text"
  if [ "$moment" = in-save ]; then
    wait_for_save "$saves"
    spin "$spins"
    moment="$spins polls into save $saves"
  else
    sleep_ms "$moment"
    moment="$moment ms"
  fi
  # Stopped first, so that what it was doing at that moment can be seen; SIGKILL then ends it
  # right there, as if it had come first.
  kill -STOP "$MEMO_PID"
  file_open && in_save=$((in_save + 1))
  kill -KILL "$MEMO_PID"
  wait "$MEMO_PID" 2>/dev/null
  MEMO_PID=
  stop_typing
  made=$((made + 1))

  if memo_is_sound "$E2E_WORK/typed" && backup_is_sound "$E2E_WORK/typed" &&
    journal_is_sound "$E2E_WORK/typed"; then
    survived=$((survived + 1))
  else
    check "kill $round ($moment): memo.txt, backup.txt and the journal hold whole texts" false
    cp "$memo/memo.txt" "$E2E_OUT/kill-$seed-$round-memo.txt"
    [ -e "$memo/backup.txt" ] && cp "$memo/backup.txt" "$E2E_OUT/kill-$seed-$round-backup.txt"
    [ -n "$(journal_file)" ] && cp "$(journal_file)" "$E2E_OUT/kill-$seed-$round-journal.txt"
    break
  fi
  # A save in this round began with the text loaded at its start: the start loaded memo.txt.
  cmp -s "$memo/memo.txt" "$before/memo.txt" || loads_seen=$((loads_seen + 1))
  cp "$memo/memo.txt" "$before/memo.txt"
  [ -e "$memo/backup.txt" ] && cp "$memo/backup.txt" "$before/backup.txt"
  if journal_taken_next; then
    journal_body >"$before/loaded"
  else
    cp "$memo/memo.txt" "$before/loaded"
  fi
done
echo "# kills survived: $survived of $made; with a file being written: $in_save;" \
  "rounds that saved, and so had loaded memo.txt: $loads_seen;" \
  "starts that took the journal in: $journals_taken"
check "every kill left memo.txt and backup.txt whole" test "$survived" = "$kills"

# The start after the last kill loads memo.txt: what is typed now follows it exactly.
text=$(typed_text last)
e2e_memo_start "$memo" || exit 1
start_typing "$text"
wait "$TYPIST"
# SIGTERM comes by another way than the keys: the memo first has them all.
e2e_input_handled
kill -TERM "$MEMO_PID"
check "the last start ends in order" e2e_memo_wait_exit 20
file_bytes "$text" | cat "$before/loaded" - >"$E2E_WORK/expected"
check "... with memo.txt the text left by the last kill (and its journal) and all typed after" \
  cmp "$memo/memo.txt" "$E2E_WORK/expected"
check "... and nothing left over from a save killed in the middle" only_memo_files "$memo"
only_memo_files "$memo" || ls -la "$memo"
e2e_end

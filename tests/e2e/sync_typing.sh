#!/usr/bin/env bash
# sync_typing.sh [MACHINES [WORDS [RUNS]]]: two or three machines share the memo folder
# through Syncthing and everyone types at once, a word a second each, with the memo saving
# every second. Whatever a user saw in their window must end up once in every window and
# every memo.txt, each word whole on its own line, with no conflict copy left, every memo.txt
# alike, and the users told at most once in 10 seconds. RUNS > 1 repeats the whole test, each
# run from a clean start (the soak).
machines=${1:-2} words=${2:-20} runs=${3:-1}
if ((runs > 1)); then
  failed=()
  for ((run = 1; run <= runs; run++)); do
    echo "=== run $run of $runs"
    SYNC_RUN=$run bash "$0" "$machines" "$words" 1 || failed+=("$run")
  done
  echo "${#failed[@]} of $runs runs failed${failed[*]:+: ${failed[*]}}"
  exit $((${#failed[@]} > 0))
fi

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/synclib.sh"
SYNC_TEST=sync_typing_$machines${SYNC_RUN:+-run$SYNC_RUN}
letters=(a b c)
((machines >= 2 && machines <= 3)) || { echo "MACHINES is 2 or 3" >&2; exit 2; }
((words >= 1 && words <= 99)) || { echo "WORDS is 1 to 99 (a word is a letter and two digits)" >&2; exit 2; }
sync_machines "${letters[@]:0:machines}"
sync_seed memo.txt 'seed line\r\n'
sync_seed setting.ini '[Setting]\r\nTOP=20\r\nLEFT=20\r\nW=500\r\nH=700\r\n[SAVE]\r\ninterval=1\r\n'
printf 'seed line\n' >"$E2E_WORK/seed.txt"
sync_begin || exit 1
for m in "${SYNC_MACHINES[@]}"; do m_start "$m" || exit 1; done
sync_settle || exit 1

# type_words M START: WORDS words on M, the k-th at START + k - 1 seconds: the pace of the
# user, not a wait for the program. A machine that falls behind types the next one at once.
type_words() {
  local m=$1 k due
  for ((k = 1; k <= words; k++)); do
    due=$(($2 + k - 1))
    while ((${EPOCHREALTIME%.*} < due)); do sleep 0.05; done
    ledger_type "$m" "$(printf '%s%02d' "$m" "$k")"
  done
}
start=$((${EPOCHREALTIME%.*} + 2))
typists=()
for m in "${SYNC_MACHINES[@]}"; do
  : >"$E2E_WORK/ledger-$m.txt"
  type_words "$m" "$start" &
  typists+=($!)
done
wait "${typists[@]}"
echo "typing took $((${EPOCHREALTIME%.*} - start)) s for $words words on each of $machines machines"
settled=yes
sync_settle 180 || settled=no
check "the folders settle after the typing" test "$settled" = yes

texts=()
for m in "${SYNC_MACHINES[@]}"; do
  m_text_settled "$m" "$E2E_WORK/window-$m.txt"
  texts+=("$m:memo.txt=$(memo_dir "$m")/memo.txt" "$m:window=$E2E_WORK/window-$m.txt")
done
reads=()
for m in "${SYNC_MACHINES[@]}"; do reads+=("$m=$E2E_WORK/reads-$m"); done
python3 "$(dirname "$0")/sync_text.py" --ledger "$E2E_WORK"/ledger-?.txt --seed "$E2E_WORK/seed.txt" \
  --reads "${reads[@]}" --start "$start" --json "$E2E_WORK/analysis.json" "${texts[@]}"
all() { jq -e "all(.[]; $1)" "$E2E_WORK/analysis.json" >/dev/null; }
of() { jq -e --arg m "$1" "all(.[] | select(.name | startswith(\$m + \":\")); $2)" "$E2E_WORK/analysis.json" >/dev/null; }

for m in "${SYNC_MACHINES[@]}"; do
  check "$m: every word seen anywhere is once in its memo.txt and its window" \
    of "$m" '.missing_seen == [] and .repeated == [] and .seed_missing == []'
done
check "no word is split across lines" all '.fragments == []'
check "no word is glued to another on its line" all '.glued == []'
check "no line is there twice, and no empty one among the words" all '.duplicates == [] and .blank_lines == 0'
check "no marker block: each word was typed on a line of its own" all '.blocks == 0 and .block_ends == 0'
check "no conflict copy and no .merged file is left" no_conflict_leftovers
leftover_summary
check "memo.txt is the same on every machine" same_file memo.txt
shows_file() { cmp -s <(tr -d '\r' <"$(memo_dir "$1")/memo.txt" | iconv -f CP932 -t UTF-8) "$E2E_WORK/window-$1.txt"; }
for m in "${SYNC_MACHINES[@]}"; do
  check "$m: the window shows what memo.txt holds" shows_file "$m"
done

# Times are taken as the lines arrive through a pipe, which a loaded machine may hold up a
# little: a gap counts from 9 s.
notices_spaced() { notices "$1" | awk 'NR > 1 && $1 - last < 9 {bad = 1} {last = $1} END {exit bad}'; }
for m in "${SYNC_MACHINES[@]}"; do
  echo "  $m: $(notice_count "$m") notices, at s after the typing began:" \
    $(notices "$m" | awk -v t="$start" '{printf "%.1f ", $1 - t}')
  check "$m: at most one notice in 10 seconds" notices_spaced "$m"
done
evidence_if_failed 0 end
e2e_end

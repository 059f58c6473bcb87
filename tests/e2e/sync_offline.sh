#!/usr/bin/env bash
# Two machines edit the memo while one of them is off the network, each in its own way: A adds
# a line at the end and changes line 2; B deletes line 4, adds a line in the middle and changes
# line 2 differently. Once B is back, both memos hold every addition once, line 4 stays gone,
# line 2 is one marked block with both versions, the last line break is kept, memo.txt is the
# same on both, no conflict copy is left, and each user is told once.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/synclib.sh"
sync_machines a b
sync_seed memo.txt 'line 1 stays\r\nline 2 as it was\r\nline 3 stays\r\nline 4 to go\r\nline 5 stays\r\nline 6 stays\r\n'
sync_seed setting.ini '[Setting]\r\nTOP=20\r\nLEFT=20\r\nW=500\r\nH=400\r\n[SAVE]\r\ninterval=1\r\n'
sync_begin || exit 1
m_start a && m_start b || exit 1
sync_settle || exit 1

# utf8 FILE: memo.txt (CP932, CR LF) as UTF-8 lines.
utf8() { iconv -f CP932 -t UTF-8 "$1" | tr -d '\r'; }
holds() { grep -q -x -F -- "$2" "$1"; }

m_offline b || exit 1
# A: a line at the end, then line 2 typed over.
m_keys a ctrl+End && m_typed a 'added on A' && on a xdotool key Return
m_keys a ctrl+Home Down End shift+Home && m_typed a 'line 2 changed on A'
# B: line 4 deleted, a line put in before line 6, then line 2 typed over.
m_keys b ctrl+Home Down Down Down Home shift+Down Delete
m_keys b ctrl+Home Down Down Down Down Home && m_typed b 'added on B' && on b xdotool key Return
m_keys b ctrl+Home Down End shift+Home && m_typed b 'line 2 changed on B'
printf '%s\n' 'line 1 stays' 'line 2 changed on A' 'line 3 stays' 'line 4 to go' 'line 5 stays' \
  'line 6 stays' 'added on A' >"$E2E_WORK/expect-a.txt"
printf '%s\n' 'line 1 stays' 'line 2 changed on B' 'line 3 stays' 'line 5 stays' 'added on B' \
  'line 6 stays' >"$E2E_WORK/expect-b.txt"
saved() { cmp -s <(utf8 "$(memo_dir "$1")/memo.txt") "$E2E_WORK/expect-$1.txt"; }
check "offline, A's edits are in A's window and saved" wait_for 20 saved a
check "offline, B's edits are in B's window and saved" wait_for 20 saved b
evidence_if_failed 0 offline

online=$EPOCHREALTIME
m_online b || exit 1
settled=yes
sync_settle 120 || settled=no
check "the folders settle once B is back" test "$settled" = yes

for m in a b; do
  utf8 "$(memo_dir "$m")/memo.txt" >"$E2E_WORK/memo-$m.txt"
  m_text_settled "$m" "$E2E_WORK/window-$m.txt"
done
# once FILE LINE...: each LINE is a line of FILE exactly once.
once() { local f=$1 l; shift; for l in "$@"; do [ "$(grep -c -x -F -- "$l" "$f")" = 1 ] || return 1; done; }
# one_block FILE: the one marked block of FILE stands where line 2 was, one version of line 2
# before it and the other inside it.
one_block() {
  awk -v b="$BLOCK_BEGIN" -v e="$BLOCK_END" '{ l[NR] = $0; if ($0 == b) { n++; k = NR } }
    END { exit !(n == 1 && l[k - 2] == "line 1 stays" && l[k - 1] ~ /^line 2 changed on [AB]$/ &&
                 l[k + 1] ~ /^line 2 changed on [AB]$/ && l[k - 1] != l[k + 1] && l[k + 2] == e &&
                 l[k + 3] == "line 3 stays") }' "$1"
}
# kept FILE: every addition once, every line nobody touched once, line 4 gone.
kept() {
  once "$1" "added on A" "added on B" "line 1 stays" "line 3 stays" "line 5 stays" "line 6 stays" &&
    ! holds "$1" "line 4 to go"
}
# crlf_to_the_end FILE: FILE ends with a line break, and every one is CR LF.
crlf_to_the_end() {
  [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ] &&
    [ "$(grep -c $'\r$' "$1")" = "$(wc -l <"$1")" ]
}
for m in a b; do
  check "$m: memo.txt and window hold each addition once, every untouched line once, not line 4" \
    eval "kept $E2E_WORK/memo-$m.txt && kept $E2E_WORK/window-$m.txt"
  check "$m: in memo.txt and window line 2 is one marked block holding both versions" \
    eval "one_block $E2E_WORK/memo-$m.txt && one_block $E2E_WORK/window-$m.txt"
  check "$m: memo.txt ends with its line break, and every line break is CR LF" \
    crlf_to_the_end "$(memo_dir "$m")/memo.txt"
done
check "memo.txt is the same on both machines" same_file memo.txt
check "each window shows its memo.txt" \
  eval "cmp -s $E2E_WORK/memo-a.txt $E2E_WORK/window-a.txt && cmp -s $E2E_WORK/memo-b.txt $E2E_WORK/window-b.txt"
check "no conflict copy and no .merged file is left" no_conflict_leftovers
leftover_summary
for m in a b; do
  echo "  $m: $(notice_count "$m") notices, $(notice_count "$m" "$online") of them after B came back"
  notices "$m" | cut -d' ' -f2- | sed 's/^/    /'
  check "$m: told once, for the reconnection" \
    eval "[ \$(notice_count $m) = 1 ] && [ \$(notice_count $m $online) = 1 ]"
done
echo "  A's memo.txt: $(show_text "$(memo_dir a)/memo.txt")"
echo "  B's memo.txt: $(show_text "$(memo_dir b)/memo.txt")"
evidence_if_failed 0 end
e2e_end

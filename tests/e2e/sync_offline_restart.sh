#!/usr/bin/env bash
# A memo that ends and starts again, offline and without an edit, leaves memo.txt as it is
# (the same bytes and the same modification time), so that what another machine typed
# meanwhile, before that end, wins once the machine is back: on both, with no conflict copy
# and no marker block.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/synclib.sh"
sync_machines a b
sync_seed memo.txt 'first line\r\nsecond line\r\n'
sync_seed setting.ini '[Setting]\r\nTOP=20\r\nLEFT=20\r\nW=500\r\nH=400\r\n[SAVE]\r\ninterval=1\r\n'
sync_begin || exit 1
m_start a && m_start b || exit 1
sync_settle || exit 1

# file_state M: memo.txt's hash and modification time (to the nanosecond) on M.
file_state() { local f; f=$(memo_dir "$1")/memo.txt; echo "$(sha1sum <"$f" | cut -c1-40) $(stat -c %y "$f")"; }
a_saved() { grep -q -x -F $'typed on A while B was away\r' "$(memo_dir a)/memo.txt"; }

m_offline b || exit 1
# A types first, so that a rewrite of B's memo.txt, being newer, would win over A's text.
m_type a 'typed on A while B was away'
check "A saved its word" wait_for 20 a_saved
before=$(file_state b)
m_exit b || exit 1
after_end=$(file_state b)
m_start b || exit 1
# B's window has loaded the memo, and its autosave ticks run while it waits to be online.
check "B's window shows the memo again" wait_for 20 m_shows b 'second line'
after_start=$(file_state b)
echo "  B's memo.txt: before its end $before; after it $after_end; after its start $after_start"
check "B's end, offline without an edit, leaves memo.txt as it was (bytes and time)" \
  test "$after_end" = "$before"
check "... and so does its start" test "$after_start" = "$before"
a_text=$(sha1sum <"$(memo_dir a)/memo.txt")

m_online b || exit 1
settled=yes
sync_settle 120 || settled=no
check "the folders settle once B is back" test "$settled" = yes
check "A's text wins: memo.txt on both is the one A saved" \
  eval '[ "$(sha1sum <"$(memo_dir a)/memo.txt")" = "$a_text" ] && same_file memo.txt'
check "B's window shows A's word" wait_for 20 m_shows b 'typed on A while B was away'
check "no conflict copy and no .merged file is left" no_conflict_leftovers
leftover_summary
no_block() { ! grep -q -F -- "$BLOCK_BEGIN" <(iconv -f CP932 -t UTF-8 "$(memo_dir "$1")/memo.txt"); }
check "no marker block on either machine" eval 'no_block a && no_block b'
for m in a b; do echo "  $m: memo.txt $(show_text "$(memo_dir "$m")/memo.txt"), $(notice_count "$m") notices"; done
evidence_if_failed 0 end
e2e_end

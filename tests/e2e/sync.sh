#!/usr/bin/env bash
# Two machines sharing the memo folder through Syncthing (two instances on loopback), each
# memo on its own virtual desktop: another machine's text reaches an unedited window, an exit
# without an edit leaves memo.txt alone, text typed on both at once ends up on both with the
# user told, a smaller screen's clip never moves the other machine's window, nothing is lost.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/synclib.sh"
sync_machines a b
a=$(memo_dir a)
b=$(memo_dir b)
sync_seed memo.txt 'seed line\r\n'
sync_seed setting.ini '[Setting]\r\nTOP=100\r\nLEFT=600\r\nW=400\r\nH=300\r\n[SAVE]\r\ninterval=2\r\n'
sync_begin b=800x600 || exit 1

# geometry S [M]: the shared [Setting] place and size in S's setting.ini, or with M those of
# machine M's own section.
geometry() {
  local section='Setting'
  [ -n "${2:-}" ] && section="Setting\\.host-$2"
  sed -n "/^\\[$section\\]/,/^\\[/p" "$1/setting.ini" | grep -a -E '^(TOP|LEFT|W|H)=' | tr -d '\r' | tr '\n' ' '
}
words_in_file() { local f=$1 w; shift; for w in "$@"; do grep -q -- "$w" "$f" || return 1; done; }
same_memo() { cmp -s "$a/memo.txt" "$b/memo.txt"; }

m_start a || exit 1
sync_settle || exit 1
m_start b || exit 1
sync_settle || exit 1
fits_b_screen() { local x y w h; read -r x y w h < <(m_geom b); ((x + w <= 800 && y + h <= 600)); }
check "B's smaller screen clips its window" fits_b_screen
# Every apply writes [Setting] as it applied it: B's start, clipped to B's screen.
check "B's start writes its clipped place and size into [Setting]" \
  test "$(geometry "$a")" = "TOP=100 LEFT=600 W=199 H=300 "
if [ -n "$SYNC_HOSTNAMES" ]; then
  check "... and leaves A's own section as A's start wrote it" \
    test "$(geometry "$a" a)" = "TOP=100 LEFT=600 W=400 H=300 "
fi

# A types; B has not touched its memo and shows A's text.
m_type a from-A-1
check "B's unedited window shows A's new text" wait_for 40 m_shows b from-A-1
sync_settle
check "... and saving it was left to A: both memo.txt alike" same_memo

# B is held (a machine asleep) while A types and the text reaches B's memo.txt; B then ends
# at once, without an edit: its exit save must not put the old text back.
kill -STOP "${M_PID[b]}"
m_type a from-A-2
wait_for 40 grep -q from-A-2 "$b/memo.txt"
kill -CONT "${M_PID[b]}"
before=$(sha1sum <"$b/memo.txt")
m_exit b
check "an exit without an edit leaves memo.txt as the other machine wrote it" \
  test "$(sha1sum <"$b/memo.txt")" = "$before"
sync_settle
check "... on both machines" words_in_file "$a/memo.txt" from-A-1 from-A-2

# Both type at once.
m_start b || exit 1
sync_settle
m_type a typed-on-A &
typing_a=$!
m_type b typed-on-B &
wait "$typing_a" $!
sync_settle 120
check "both words are in memo.txt on A" words_in_file "$a/memo.txt" from-A-1 from-A-2 typed-on-A typed-on-B
check "... and memo.txt is the same on B" same_memo
check "A's window shows both" wait_for 20 eval 'm_shows a typed-on-B && m_shows a typed-on-A'
check "B's window shows both" wait_for 20 eval 'm_shows b typed-on-A && m_shows b typed-on-B'
check "the user was told of the merge" \
  grep -q 'velmora: notice:' "$(memo_log a)" "$(memo_log b)"
check "no conflict copy is left as a memo (merged and moved aside)" \
  test -z "$(find "$a" "$b" -maxdepth 1 -name 'memo*sync-conflict*.txt')"
check "generations of memo.txt are kept outside the shared folder" \
  test -n "$(find "$(machine_dir a)/state/velmora" -name 'memo-*.txt')"

m_exit a
m_exit b
sync_settle
check "after both exits nothing is missing" words_in_file "$b/memo.txt" seed from-A-1 from-A-2 typed-on-A typed-on-B
# B applied last: A's next start takes A's own section, not B's clip.
if [ -n "$SYNC_HOSTNAMES" ]; then
  m_start a || exit 1
  check "A's next start comes back at A's own place and size" \
    wait_for 10 eval '[ "$(m_geom a)" = "600 100 400 300" ]'
  m_exit a
fi
evidence_if_failed 0 end
e2e_end

#!/usr/bin/env bash
# setting.ini changed on two machines while one is offline: each user moves their memo window
# through the settings dialog. Once they meet again, each machine keeps its own place, now and
# after a restart, and no conflict copy of setting.ini (or of anything) is left.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/synclib.sh"
if [ -z "$SYNC_HOSTNAMES" ]; then
  echo "SKIP: each machine needs a host name of its own, and no UTS namespace may be made here"
  exit 77
fi
sync_machines a b
sync_seed memo.txt 'a memo\r\n'
sync_seed setting.ini '[Setting]\r\nTOP=100\r\nLEFT=100\r\nW=400\r\nH=300\r\n[SAVE]\r\ninterval=1\r\n'
sync_begin || exit 1
m_start a && m_start b || exit 1
sync_settle || exit 1

declare -A TOP=([a]=150 [b]=300) LEFT=([a]=200 [b]=450)
at_own_place() { [ "$(m_geom "$1")" = "${LEFT[$1]} ${TOP[$1]} 400 300" ]; }
both_at_own_place() { at_own_place a && at_own_place b; }
ini_saved() { grep -a -q "^TOP=${TOP[$1]}"$'\r' "$(memo_dir "$1")/setting.ini"; }
where() { echo "A at $(m_geom a), B at $(m_geom b)"; }

m_offline b || exit 1
for m in a b; do
  m_settings_place "$m" "${TOP[$m]}" "${LEFT[$m]}"
  check "offline, $m's dialog moves its window to ${LEFT[$m]},${TOP[$m]} and saves it" \
    eval "wait_for 10 at_own_place $m && wait_for 10 ini_saved $m"
done
evidence_if_failed 0 offline

m_online b || exit 1
settled=yes
sync_settle 120 || settled=no
check "the folders settle once B is back" test "$settled" = yes
echo "  after the reconnection: $(where)"
check "each window stays at its own machine's place" both_at_own_place
check "no conflict copy of setting.ini (or of anything) is left" no_conflict_leftovers
leftover_summary
failed=$E2E_FAILED

m_exit a && m_exit b || exit 1
m_start a && m_start b || exit 1
echo "  after a restart: $(where)"
check "after a restart each window stands at its own machine's place" wait_for 10 both_at_own_place
sync_settle || true
check "... and still no conflict copy is left" no_conflict_leftovers
for m in a b; do
  echo "  $m's setting.ini: $(grep -a -E '^(\[|TOP|LEFT)' "$(memo_dir "$m")/setting.ini" | tr -d '\r' | tr '\n' ' ')"
done
evidence_if_failed 0 end
e2e_end

#!/usr/bin/env bash
# A notification area that comes after the memo (the panel starts late at login) or goes and
# comes back (the panel restarts): the icon shows whenever there is one.
source "$(dirname "$0")/lib.sh"
e2e_begin_bare

memo=$E2E_WORK/late
e2e_memo_start "$memo" || exit 1
# Once it takes input its start-up, where it looks for a tray, is behind it.
e2e_click_widget "$MEMO_WIN" 60 60
e2e_input_handled
check "without a tray host there is no icon yet" eval '! tray_icon_win'
check "... and nothing is said about it" test ! -s "$memo/stderr.log"

desktop_start_wm "$E2E_WORK" || exit 1
check "the icon shows once the tray host starts" wait_for 10 tray_icon_win
e2e_screenshot tray-late

# The panel restarts: IceWM, our tray host, is ended and started again.
kill "${DESKTOP_PIDS[-1]}"
wait "${DESKTOP_PIDS[-1]}" 2>/dev/null
unset 'DESKTOP_PIDS[-1]'
check "the icon goes with the tray host" wait_for 10 eval '! tray_icon_win'
desktop_start_wm "$E2E_WORK" || exit 1
check "... and comes back when it restarts" wait_for 10 tray_icon_win

e2e_click_widget "$MEMO_WIN" 200 217
check "the memo still ends through its exit button" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0

# With a session bus the first icon waits for whichever notification area comes first (Qt
# decides once, at its first icon, between XEmbed and StatusNotifierItem): here the XEmbed
# tray of a panel that starts after the memo.
kill "${DESKTOP_PIDS[-1]}"
wait "${DESKTOP_PIDS[-1]}" 2>/dev/null
unset 'DESKTOP_PIDS[-1]'
{ read -r E2E_BUS; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
trap 'e2e_cleanup; kill "$bus_pid" 2>/dev/null' EXIT
memo=$E2E_WORK/late-bus
e2e_memo_start "$memo" || exit 1
e2e_click_widget "$MEMO_WIN" 60 60
e2e_input_handled
check "with a session bus and no tray host there is no icon yet" eval '! tray_icon_win'
desktop_start_wm "$E2E_WORK" || exit 1
check "... and it shows once the XEmbed tray starts" wait_for 10 tray_icon_win
e2e_click_widget "$MEMO_WIN" 200 217
e2e_memo_wait_exit 10

e2e_end

#!/usr/bin/env bash
# The memo on a Wayland session: headless sway with Xwayland, waybar as the panel (its
# StatusNotifierItem tray and its window list) on a private session bus. The memo runs through
# Xwayland by itself, stands at its settings' place and size with sway's rules from the
# README, and its tray icon is a StatusNotifierItem whose menu the panel shows; a tray click or
# a second start brings it in front of a floating window that covers it; a panel that starts
# after the memo, or restarts, still gets the icon. Natively on Wayland it says what it cannot
# do, and its tray works the same. When sway exits, the memo keeps what was typed, natively on
# Wayland as through Xwayland.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/wayland_lib.sh"

wl_begin || exit 1
memo=$WL_WORK/memo
mkdir -p "$memo"
printf 'before\r\n' >"$memo/memo.txt"
printf '[Setting]\r\nTOP=150\r\nLEFT=400\r\nW=300\r\nH=200\r\n[SAVE]\r\nInterval=0\r\n' >"$memo/setting.ini"
cp "$memo/setting.ini" "$WL_WORK/setting.before"

# --- A panel that starts after the memo (autostart order at login).
wl_memo_start "$memo" || exit 1
check "the memo runs through Xwayland" grep -q libqxcb.so "/proc/$MEMO_PID/maps"
check "... and says nothing" test ! -s "$memo/stderr.log"
wl_panel_start || exit 1
check "the panel started after the memo gets its tray icon" wait_for 10 wl_item_registered

# --- Place, size, border, window list.
check "the memo floats at its settings' place and size, with no border" \
  wait_for 10 wl_memo_rect_is 400 150 300 200
check "... on every workspace" wl_tree_memo sticky True
# sway hands every window to the panel's window list, whatever it asks; the panel's
# ignore-list (set as the README says) keeps the memo off it. sway tells the panel of a window
# opened now after the memo: once that window has come onto the list and gone, an empty list
# leaves the memo out.
wl_as xmessage -geometry 200x100+20+20 'a passing window' &
passing=$!
listed=0
if wait_for 10 eval '! wl_window_list_empty'; then
  listed=1
else
  echo "the passing window did not come onto the panel's window list" >&2
fi
kill "$passing"
check "... and off the panel's window list" \
  eval '((listed)) && wait_for 10 wl_window_list_empty && wait_for 10 wl_tray_drawn'
wl_screenshot wayland-memo

# --- Activate (a left click on the icon) brings the memo in front of another window.
wl_as xmessage -geometry 300x200+420+170 'another window' &
OTHER_PID=$!
check "another window takes the focus" wait_for 10 wl_focused_is xmessage
check "... and is on the window list, which shows windows" wait_for 10 eval '! wl_window_list_empty'
wl_run python3 "$WL_CLIENT" activate
check "Activate brings the memo to the front" wait_for 10 wl_focused_is Zendory

# --- A floating window over the memo: a tray click, and a second start from the memo's folder,
# bring the memo in front of it, not only give it the keyboard (sway draws a floating window
# that has the keyboard under another all the same).
# covered_checks PREFIX DIR [ENV-ARG...]: so for the memo from DIR, whose second start has these
# changes to its environment; PREFIX begins each check's name.
covered_checks() {
  local prefix=$1 dir=$2
  check "${prefix}a floating window covers the memo" wl_cover_start
  wl_run python3 "$WL_CLIENT" activate
  check "${prefix}Activate brings the memo in front of it" \
    wait_for 10 eval 'wl_focused_is Zendory && wl_on_top Zendory'
  wl_run swaymsg '[instance="^covering$"] focus' >/dev/null
  check "${prefix}the floating window is in front again" \
    wait_for 10 eval 'wl_focused_is covering && wl_on_top covering'
  (cd "$dir" && wl_as env "${@:3}" ./velmora >>"$dir/second.log" 2>&1)
  check "${prefix}a second start ends at once" test $? = 0
  check "${prefix}... and brings the memo in front of the floating window" \
    wait_for 10 eval 'wl_focused_is Zendory && wl_on_top Zendory'
  check "${prefix}... which is gone then" wl_cover_stop
}
covered_checks "" "$memo"

# --- The panel restarts: the icon comes back.
wl_panel_stop
wl_panel_start || exit 1
check "after a panel restart the icon is registered again" wait_for 10 wl_item_registered

# --- The menu is the panel's: both items (dbusmenu writes the mnemonic "_C"), its opening
# brings the memo to the front as a right click does, and its clicks reach the items.
wl_run swaymsg '[class="Xmessage"] focus' >/dev/null
check "the other window has the focus again" wait_for 10 wl_focused_is xmessage
check "the panel's menu shows both items" \
  test "$(wl_run python3 "$WL_CLIENT" menu | cut -f2 | tr '\n' '|')" = '設定(_C)|終了(_E)|'
check "... and its opening brings the memo to the front" wait_for 10 wl_focused_is Zendory
kill "$OTHER_PID"; OTHER_PID=
wl_run python3 "$WL_CLIENT" click '設定(_C)'
check "\"設定(&C)\" from the panel opens the settings dialog" wait_for 10 wl_tree_has '【 設定パネル 】'
wl_screenshot wayland-settings
wl_run python3 "$WL_CLIENT" click '終了(_E)'
check "\"終了(&E)\" from the panel ends the memo" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0
check "... having saved: backup.txt holds memo.txt as it was" cmp -s "$memo/backup.txt" "$memo/memo.txt"
check "... and the settings as the user wrote them" \
  grep -q $'^TOP=150\r$' "$memo/setting.ini"

# --- A memo started without sway's command socket (no SWAYSOCK, as from a service that sway
# did not start) asks to be activated, as on other desktops: the README's rule
# focus_on_window_activation gives it the keyboard.
unsocketed=$WL_WORK/unsocketed
mkdir -p "$unsocketed"
cp "$WL_WORK/setting.before" "$unsocketed/setting.ini"
wl_memo_start "$unsocketed" -u SWAYSOCK || exit 1
check "without sway's socket the icon is registered" wait_for 10 wl_item_registered
wl_as xmessage -geometry 300x200+420+170 'another window' &
OTHER_PID=$!
check "... another window takes the focus" wait_for 10 wl_focused_is xmessage
wl_run python3 "$WL_CLIENT" activate
check "... Activate gives the memo the keyboard" wait_for 10 wl_focused_is Zendory
kill "$OTHER_PID"; OTHER_PID=
wl_run python3 "$WL_CLIENT" click '終了(_E)'
check "... and it ends from there" e2e_memo_wait_exit 10

# --- Natively on Wayland (the user's own QT_QPA_PLATFORM): what cannot be done is said once,
# and the tray works all the same.
native=$WL_WORK/native
mkdir -p "$native"
wl_memo_start "$native" QT_QPA_PLATFORM=wayland || exit 1
check "a user's QT_QPA_PLATFORM=wayland stands" grep -q libqwayland "/proc/$MEMO_PID/maps"
check "... the memo says once what Wayland does not allow" \
  test "$(grep -c 'compositor places the window' "$native/stderr.log")" = 1
check "... and that Xwayland, which this session has, would allow it" \
  grep -q 'runs through Xwayland, which allows both' "$native/stderr.log"
check "... its icon is registered with the panel" wait_for 10 wl_item_registered
check "... with both items in the menu" \
  test "$(wl_run python3 "$WL_CLIENT" menu | cut -f2 | tr '\n' '|')" = '設定(_C)|終了(_E)|'
wl_screenshot wayland-native
# A native window takes the focus with the token the panel hands over before Activate.
wl_as xmessage -geometry 300x200+420+170 'another window' &
OTHER_PID=$!
check "... another window takes the focus" wait_for 10 wl_focused_is xmessage
check "... Activate with an activation token brings the memo to the front" \
  eval 'wl_run python3 "$WL_CLIENT" activate "$(wl_run "$WL_XDGTOKEN")" && wait_for 10 wl_focused_is Zendory'
kill "$OTHER_PID"; OTHER_PID=
# Natively the panel's click (waybar hands over no activation token) and a second start bring
# the memo in front of a floating window, as through Xwayland.
covered_checks "... natively: " "$native" QT_QPA_PLATFORM=wayland
wl_run python3 "$WL_CLIENT" click '終了(_E)'
check "... and ends from there" e2e_memo_wait_exit 10

# --- The session ends without asking its programs: sway exits, and Xwayland with it. The memo
# saves what was typed, also with the autosave off, natively on Wayland as through Xwayland.
# wl_ending NAME PLUGIN [ENV-ARG...]: a memo with the autosave off, started with these changes
# to its environment (as env takes them), runs on Qt's platform PLUGIN; text is typed into it
# with TYPE_CMD (where the caret stands at the start), which ends with Alt+C: the settings
# dialog that it opens shows that the memo has the keys typed before it. The dialog is closed,
# then sway exits.
wl_ending() {
  local ending=$WL_WORK/$1
  mkdir -p "$ending"
  printf 'before\r\n' >"$ending/memo.txt"
  cp "$memo/setting.ini" "$ending/setting.ini"
  wl_memo_start "$ending" "${@:3}" || return 1
  check "a memo with the autosave off runs on $2" grep -q "$2" "/proc/$MEMO_PID/maps"
  wl_run swaymsg '[title="^Zendory$"] focus' >/dev/null
  check "... and has the keyboard" wait_for 10 wl_focused_is Zendory
  "${TYPE_CMD[@]}"
  check "... and takes the keys" wait_for 10 wl_tree_has '【 設定パネル 】'
  wl_run swaymsg '[title="^【 設定パネル 】$"] kill' >/dev/null
  wait_for 10 eval '! wl_tree_has "【 設定パネル 】"' || echo "the settings dialog did not close" >&2
  wl_run swaymsg exit >/dev/null
  check "sway's exit ends the memo" e2e_memo_wait_exit 10
  check "... which says the window system went away" \
    grep -q 'window system went away' "$ending/stderr.log"
  check "... having saved what was typed" \
    cmp "$ending/memo.txt" <(printf 'typed before the endbefore\r\n')
  check "... and backup.txt holding the memo as it was" \
    cmp "$ending/backup.txt" <(printf 'before\r\n')
}
# Natively, as on a session without Xwayland (no DISPLAY), typed through the compositor's
# virtual keyboard (after a pause, in which the memo takes the keyboard's keymap: a key sent
# at once is lost, and nothing tells when the memo has it).
TYPE_CMD=(wl_run wtype -s 300 -d 15 'typed before the end' -M alt -k c -m alt)
wl_ending ending-native libqwayland -u DISPLAY || exit 1
wl_sway_start || exit 1
# Through Xwayland, which sway's exit takes with it.
xwayland_typing() { wl_run xdotool type --delay 15 'typed before the end' && wl_run xdotool key alt+c; }
TYPE_CMD=(xwayland_typing)
wl_ending ending-xwayland libqxcb || exit 1

e2e_end

# The memo on a Wayland compositor's Xwayland, as it runs by itself on a Wayland session,
# sourced by a test once the compositor runs and DISPLAY and XAUTHORITY name its Xwayland (see
# mutter.sh, kwin.sh). The memo stands at its settings' place and size with no frame, off the
# taskbar and the overview, and the compositor offers no resize; a second start brings it in
# front of another window, and from another workspace onto the one the user is on (the
# compositor keeps its X windows mapped; mutter makes one out of sight iconic, KWin leaves
# it as it is), and, where the compositor lets the user minimise it, out of its minimised
# state. Set before sourcing:
#   XW_NAME         the compositor's name, for the checks and the screenshots
#   XW_NOT_OFFERED  the window actions the compositor must not offer (as _NET_WM_ACTION_*)
memo=$E2E_WORK/memo
mkdir -p "$memo"
printf '[Setting]\r\nTOP=100\r\nLEFT=200\r\nW=300\r\nH=200\r\n' >"$memo/setting.ini"
e2e_memo_start "$memo" || exit 1

in_sight() { xprop -id "$MEMO_WIN" WM_STATE | grep -q 'window state: Normal'; }
has_state() { xprop -id "$MEMO_WIN" _NET_WM_STATE | grep -q "$1"; }
allows() { xprop -id "$MEMO_WIN" _NET_WM_ALLOWED_ACTIONS | grep -q "_NET_WM_ACTION_$1"; }
desktop_of() { xprop -id "$1" _NET_WM_DESKTOP | awk '{print $NF}'; }
current_desktop() { xprop -root _NET_CURRENT_DESKTOP | awk '{print $NF}'; }
second_start() { (cd "$E2E_WORK" && env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$memo/velmora"); }
# frame_size: the memo's size, and that of the window the compositor put around it (the root
# window itself where it put none).
frame_size() {
  local parent
  parent=$(parent_of "$MEMO_WIN")
  [ "$((parent))" = "$(($(root_win)))" ] && parent=$MEMO_WIN
  echo "$(win_geom "$MEMO_WIN" | cut -d' ' -f3-) $(win_geom "$parent" | cut -d' ' -f3-)"
}

check "$XW_NAME: the memo stands at its settings' place and size" \
  wait_for 10 eval '[ "$(win_geom "$MEMO_WIN")" = "200 100 300 200" ]'
check "... with no frame" test "$(frame_size)" = "300 200 300 200"
check "... off the taskbar" has_state _NET_WM_STATE_SKIP_TASKBAR
check "... and the overview" has_state _NET_WM_STATE_SKIP_PAGER
for action in $XW_NOT_OFFERED; do
  check "$XW_NAME offers no $action" eval '! allows "$action"'
done
# (Xwayland's root window holds no picture: the memo's own window is shot.)
import -window "$MEMO_WIN" "$E2E_OUT/$XW_NAME-memo.png"

# --- Behind another window: a second start brings it in front.
other_window_open || exit 1
check "another window takes the keyboard and goes over the memo" cover_memo
second_start
check "a second start brings the memo in front, with the keyboard" wait_for 10 memo_in_front

# --- On another workspace: a second start brings it to the one the user is on.
xdotool set_desktop 1
check "on another workspace the memo is out of sight" \
  wait_for 10 eval '[ "$(current_desktop)" = 1 ] && [ "$(desktop_of "$MEMO_WIN")" != 1 ]'
second_start
check "a second start brings it to the workspace the user is on" \
  wait_for 10 eval '[ "$(desktop_of "$MEMO_WIN")" = "$(current_desktop)" ]'
check "... in sight and with the keyboard" wait_for 10 eval 'in_sight && is_active "$MEMO_WIN"'
check "... and the user stays on that workspace" test "$(current_desktop)" = 1
check "... at the same place and size" test "$(win_geom "$MEMO_WIN")" = "200 100 300 200"
import -window "$MEMO_WIN" "$E2E_OUT/$XW_NAME-brought-back.png"

# --- Minimised, where the compositor lets the user do so (KWin's window menu, its Show
# Desktop): a second start brings it back.
if allows MINIMIZE; then
  xdotool windowminimize "$MEMO_WIN"
  check "minimised, the memo is hidden" wait_for 10 has_state _NET_WM_STATE_HIDDEN
  second_start
  check "... and a second start brings it back, with the keyboard" \
    wait_for 10 eval '! has_state _NET_WM_STATE_HIDDEN && in_sight && is_active "$MEMO_WIN"'
fi

kill -TERM "$MEMO_PID"
check "the memo ends on SIGTERM" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0
check "... leaving the settings as the user wrote them" \
  eval 'grep -q $'"'"'^TOP=100\r$'"'"' "$memo/setting.ini" && grep -q $'"'"'^W=300\r$'"'"' "$memo/setting.ini"'

# The end-to-end harness: the installed memo on a private virtual desktop, driven with real
# X events. A test script sources this file, then:
#   e2e_begin                     starts the desktop (Xvfb 1024x768, IceWM with its tray)
#   e2e_memo_start DIR [INI]      installs the memo into DIR (a folder of its own), with
#                                 setting.ini from INI if given, starts it, waits for its window
#   e2e_click X Y [BUTTON], e2e_key KEYS..., e2e_type TEXT   drive it
#   e2e_input_handled             waits until the memo has handled what was sent to it
#   e2e_memo_wait_exit [SECONDS]  waits for the memo to end; MEMO_STATUS is its exit code
#   check "what" CMD...           one assertion; e2e_end prints "N passed, M failed"
#   e2e_ordinary_user             the user to run as where root is refused or beside the point
#   E2E_HOSTNAME=NAME e2e_memo_start ...   the memo under that host name (needs E2E_UTS)
#   e2e_own_section HOST TOP LEFT W H      setting.ini's section of a machine's own place
# Environment: VELMORA_BIN (the built program) and E2E_OUT (where screenshots go), both set
# by CTest.
set -u
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$E2E_DIR/../../scripts/desktop.sh"

E2E_OUT=${E2E_OUT:-$PWD}
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-e2e.XXXXXX")
# Qt wants a private runtime folder; a shell without a session has none.
[ -n "${XDG_RUNTIME_DIR:-}" ] || { export XDG_RUNTIME_DIR=$E2E_WORK/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"; }
E2E_PASSED=0
E2E_FAILED=0
MEMO_PID=
MEMO_WIN=
MEMO_STATUS=
mkdir -p "$E2E_OUT"
# The memo keeps generations of memo.txt in the state folder: the test's own, not the user's.
export XDG_STATE_HOME=$E2E_WORK/state

# A memo gets a host name of its own in a UTS namespace: root makes one directly, a user where
# the kernel lets users make namespaces makes it inside a user namespace of its own. E2E_UTS
# is the command that makes one, empty where neither may be made (a test that needs two host
# names then skips).
if unshare --uts true 2>/dev/null; then
  E2E_UTS=(unshare --uts)
elif unshare --user --map-root-user --uts true 2>/dev/null; then
  E2E_UTS=(unshare --user --map-root-user --uts)
else
  E2E_UTS=()
fi
# The command before another that runs it under the host name $E2E_HOSTNAME (none when unset).
e2e_host_prefix() {
  E2E_HOST_PREFIX=()
  [ -n "${E2E_HOSTNAME:-}" ] || return 0
  ((${#E2E_UTS[@]})) || { echo "no UTS namespace may be made here for $E2E_HOSTNAME" >&2; return 1; }
  E2E_HOST_PREFIX=("${E2E_UTS[@]}" sh -c 'hostname "$0" && exec "$@"' "$E2E_HOSTNAME")
}

# e2e_own_section HOST TOP LEFT W H: the lines of HOST's own place and size in setting.ini, as
# the memo writes them.
e2e_own_section() { printf '[Setting.%s]\r\nTOP=%s\r\nLEFT=%s\r\nW=%s\r\nH=%s\r\n' "$@"; }

# e2e_ordinary_user: prints the name of an ordinary user to run things as: this one, or as root
# a throwaway system user, made once.
e2e_ordinary_user() {
  if [ "$(id -u)" != 0 ]; then
    id -un
    return 0
  fi
  id -u velmora-e2e >/dev/null 2>&1 ||
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin velmora-e2e >&2 || return 1
  echo velmora-e2e
}

# Sessions started with setsid (a compositor, its bus and what the bus started), ended whole.
E2E_SESSIONS=()

e2e_cleanup() {
  [ -n "$MEMO_PID" ] && kill -9 "$MEMO_PID" 2>/dev/null
  [ -n "$OTHER_PID" ] && kill "$OTHER_PID" 2>/dev/null
  local session
  for session in "${E2E_SESSIONS[@]}"; do
    kill -- -"$session" 2>/dev/null
  done
  desktop_stop
  rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

# e2e_use_mutter_xwayland LOG: DISPLAY and XAUTHORITY name the Xwayland of the mutter (or
# GNOME Shell) whose output is LOG, with its runtime folder in $E2E_WORK/runtime.
e2e_use_mutter_xwayland() {
  export DISPLAY XAUTHORITY
  DISPLAY=$(grep -o 'public X11 display :[0-9]*' "$1" | grep -o ':[0-9]*')
  XAUTHORITY=$(ls "$E2E_WORK"/runtime/.mutter-Xwaylandauth.* | head -n1)
}

e2e_begin() {
  desktop_start "$E2E_WORK" "${1:-1024x768}" && desktop_start_wm "$E2E_WORK" || exit 1
}

# e2e_begin_bare [SIZE]: the X server alone, with no window manager and no tray host;
# `desktop_start_wm "$E2E_WORK"` adds them later.
e2e_begin_bare() {
  desktop_start "$E2E_WORK" "${1:-1024x768}" || exit 1
}

# e2e_memo_start DIR [INI_FILE]: copies the program into DIR, as ./run installs it, and starts
# it from there with another current folder, so that only its own folder counts. It has no
# session bus, unless E2E_BUS names one.
e2e_memo_start() {
  local dir=$1 ini=${2:-}
  mkdir -p "$dir"
  cp "$VELMORA_BIN" "$dir/velmora"
  [ -n "$ini" ] && cp "$ini" "$dir/setting.ini"
  e2e_host_prefix || return 1
  (cd "$E2E_WORK" && exec env -u DBUS_SESSION_BUS_ADDRESS ${E2E_BUS:+DBUS_SESSION_BUS_ADDRESS=$E2E_BUS} \
    QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    setsid "${E2E_HOST_PREFIX[@]}" "$dir/velmora" >>"$dir/stderr.log" 2>&1) &
  MEMO_PID=$!
  MEMO_STATUS=
  if ! wait_for 20 capture MEMO_WIN window_of_pid "$MEMO_PID" Zendory; then
    echo "the memo window did not appear" >&2
    return 1
  fi
}

# e2e_memo_wait_exit [SECONDS]: true when the memo ended within SECONDS; sets MEMO_STATUS.
e2e_memo_wait_exit() {
  wait_for "${1:-10}" memo_gone || return 1
  wait "$MEMO_PID" 2>/dev/null
  MEMO_STATUS=$?
  MEMO_PID=
}
memo_gone() { ! kill -0 "$MEMO_PID" 2>/dev/null; }

# e2e_click X Y [BUTTON]: moves the pointer there and clicks. The pointer first leaves the
# point: a --sync move onto the point where it already is would block.
e2e_click() {
  xdotool mousemove 0 0
  xdotool mousemove --sync "$1" "$2" click "${3:-1}"
}

# e2e_click_widget WIN X Y [BUTTON]: clicks at X, Y inside window WIN.
e2e_click_widget() {
  local gx gy
  read -r gx gy _ < <(win_geom "$1")
  e2e_click $((gx + $2)) $((gy + $3)) "${4:-1}"
}

e2e_key() { xdotool key --clearmodifiers "$@"; }

# e2e_type TEXT: types TEXT. Each distinct non-ASCII character is first bound to a spare
# keycode, which keeps Japanese reliable where plain `xdotool type` drops characters.
e2e_type() {
  e2e_bind_keys "$1" || return
  xdotool type --delay "${E2E_TYPE_DELAY:-15}" "$1"
}

# e2e_bind_keys TEXT: binds each distinct non-ASCII character of TEXT to a spare keycode, for
# a caller that runs `xdotool type` itself (in the background, say).
e2e_bind_keys() {
  local code=200 ch bindings=()
  while IFS= read -r ch; do
    [ -n "$ch" ] || continue
    bindings+=(-e "keycode $code = $(printf 'U%04X' "'$ch") $(printf 'U%04X' "'$ch")")
    code=$((code + 1))
  done < <(printf '%s' "$1" | grep -o '[^ -~]' | sort -u)
  ((code <= 256)) || { echo "e2e_type: too many distinct non-ASCII characters" >&2; return 2; }
  # No wait after it: the X server queues the notice of the new keymap to the memo before any
  # key typed after xmodmap has returned, and the memo reads the keymap again when it meets it.
  ((${#bindings[@]} == 0)) || xmodmap "${bindings[@]}"
}

# win_geom WIN: "X Y WIDTH HEIGHT" of the window on the screen.
win_geom() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}

# taskbar_lists WIN: the window manager's client list holds WIN without a skip-taskbar state.
taskbar_lists() {
  xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$1")" || return 1
  ! xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR
}

root_win() { xwininfo -root | awk '/Window id:/ {print $4}'; }
parent_of() { xwininfo -children -id "$1" | awk '/Parent window id:/ {print $4}'; }

# tray_icon_win: the memo's tray icon. Qt's XEmbed icon is an override-redirect window of the
# program's class that the tray host has taken in, so its parent is not the root.
tray_icon_win() {
  local w p
  for w in $(xdotool search --class '^velmora$' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
    p=$(parent_of "$w")
    [ -n "$p" ] && [ "$((p))" != "$(($(root_win)))" ] && { echo "$w"; return 0; }
  done
  return 1
}

# popup_win [tip]: an open menu of the memo (or with "tip", its tip): a visible
# override-redirect child of the root. Qt marks only the tip with a window type of its own.
popup_win() {
  local w tip want=0
  [ "${1:-}" = tip ] && want=1
  for w in $(xdotool search --onlyvisible --class '^velmora$' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
    [ "$(($(parent_of "$w")))" = "$(($(root_win)))" ] || continue
    tip=$(xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -c _NET_WM_WINDOW_TYPE_TOOLTIP)
    [ "$tip" = "$want" ] && { echo "$w"; return 0; }
  done
  return 1
}

# e2e_input_handled: waits until the memo has handled every key and click sent to it so far,
# for a test that goes on by another way than the X server (a signal, the end of the server, a
# look at memo.txt). The memo takes its input in the order sent, so the text control's own menu,
# which the Menu key opens, shows only once the keys before it have reached the text; Escape
# closes it again. The memo's text control must have the keyboard.
e2e_input_handled() {
  e2e_key Menu
  wait_for 10 popup_win || { echo "the memo did not take the Menu key" >&2; return 1; }
  e2e_key Escape
  wait_for 10 eval '! popup_win' || { echo "the memo's menu did not close" >&2; return 1; }
}

# wm_caught_up: IceWM has handled every key sent so far. It takes the keys it holds (Alt+F8
# and the like, and all keys while it moves or sizes a window) in order, so its start menu,
# which Ctrl+Esc opens, shows only after them; Escape closes it again. While IceWM moves or
# sizes a window it opens no menu.
wm_caught_up() {
  e2e_key ctrl+Escape
  wait_for 10 wm_menu_open || { echo "IceWM did not open its menu" >&2; return 1; }
  e2e_key Escape
  wait_for 10 eval '! wm_menu_open' || { echo "IceWM's menu did not close" >&2; return 1; }
}
wm_menu_open() { xdotool search --onlyvisible --classname '^icemenu$' >/dev/null 2>&1; }

# win_shot WIN FILE: the window's picture as it is on the screen.
win_shot() { import -window "$1" "$2"; }
# looks_changed WIN FILE: the window no longer looks as in the picture FILE, by more than its
# blinking text cursor (a line of some 14 pixels) can make out.
looks_changed() {
  local now=$E2E_WORK/looks-now.png differ
  win_shot "$1" "$now" || return 1
  differ=$(compare -metric AE "$2" "$now" null: 2>&1)
  ((${differ%% *} > 60))
}

# --- Another window, to cover the memo and see it come to the front again.
OTHER_PID=
OTHER_WIN=
# other_window_open: an xmessage window; OTHER_WIN is its id.
other_window_open() {
  xmessage -geometry 300x200+450+80 'another window' 2>/dev/null &
  OTHER_PID=$!
  wait_for 10 capture OTHER_WIN xmessage_win
}
xmessage_win() { xdotool search --onlyvisible --class '^Xmessage$' 2>/dev/null | head -n1; }
# stacked_above A B: window A lies above window B in the window manager's stacking order.
stacked_above() {
  local w n=0 above=0 below=0
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g'); do
    n=$((n + 1))
    ((w == $1)) && above=$n
    ((w == $2)) && below=$n
  done
  ((above && below && above > below))
}
is_active() { xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$1")\$"; }
memo_in_front() { stacked_above "$MEMO_WIN" "$OTHER_WIN" && is_active "$MEMO_WIN"; }
other_in_front() { stacked_above "$OTHER_WIN" "$MEMO_WIN"; }
# cover_memo: the other window takes the keyboard and goes over the memo. (A click on it
# would only give it the keyboard: IceWM does not raise on click by default.)
cover_memo() {
  wait_for 10 raise_other
}
# raise_other: one try at putting the other window in front, true once it is there. The
# request goes once the window manager has taken the window in (it drops one for a window it
# does not manage yet), and the try waits for it: a request still on its way when the test goes
# on would reach the window manager after the memo's own, and as the later one would win over
# it (mutter then only marks the memo as wanting attention).
raise_other() {
  wait_for 10 other_managed || return 1
  xdotool windowactivate "$OTHER_WIN" windowraise "$OTHER_WIN" 2>/dev/null
  wait_for 10 other_covers
}
other_managed() { xprop -root _NET_CLIENT_LIST | grep -qiE "[ ,]$(printf '0x%x' "$OTHER_WIN")(,|\$)"; }
other_covers() { other_in_front && is_active "$OTHER_WIN"; }

e2e_screenshot() { screenshot "$E2E_OUT/$1.png"; }

# check WHAT CMD...: runs CMD as one assertion of the test.
check() {
  local what=$1
  shift
  if "$@"; then
    E2E_PASSED=$((E2E_PASSED + 1))
    echo "ok - $what"
  else
    E2E_FAILED=$((E2E_FAILED + 1))
    echo "FAILED - $what"
  fi
}

# e2e_end: the summary line, and the script's exit code.
e2e_end() {
  echo "$E2E_PASSED passed, $E2E_FAILED failed"
  ((E2E_FAILED == 0))
}

#!/usr/bin/env bash
# The memo on GNOME Shell: headless, with the AppIndicator extension that Debian and Ubuntu
# ship for StatusNotifierItem icons, on session and system buses of the test's own. The memo
# runs through Xwayland and its icon stands on the shell's top bar. The extension opens the
# menu on a single left click (a double click activates) and the shell keeps the keyboard
# while its menu is open: the memo comes to the front once the menu has closed.
#
# The shell is driven as a user drives it, by a virtual pointer, through its Eval method; a
# small extension of the test's own turns on the shell's unsafe mode, which Eval and the
# screenshot method ask for.
source "$(dirname "$0")/lib.sh"

SHELL_BUS=
SHELL_EXTENSION=velmora-e2e@velmora.invalid
DIALOG_WIN=

# shell_start: gnome-shell with a virtual 1280x800 screen, its two extensions on, the
# overview closed; DISPLAY and XAUTHORITY name its Xwayland, SHELL_BUS its session bus.
shell_start() {
  local ext=$E2E_WORK/data/gnome-shell/extensions/$SHELL_EXTENSION version
  version=$(gnome-shell --version | grep -o '[0-9]\+' | head -n1)
  mkdir -p "$ext" "$E2E_WORK/config/glib-2.0/settings" "$E2E_WORK/home"
  printf '{"uuid": "%s", "name": "e2e", "description": "unsafe mode for the e2e test", "shell-version": ["%s"]}\n' \
    "$SHELL_EXTENSION" "$version" >"$ext/metadata.json"
  if ((version < 45)); then
    printf 'function init() {}\nfunction enable() { global.context.unsafe_mode = true; }\nfunction disable() {}\n'
  else
    printf 'export default class { enable() { global.context.unsafe_mode = true; } disable() {} }\n'
  fi >"$ext/extension.js"
  cat >"$E2E_WORK/config/glib-2.0/settings/keyfile" <<EOF
[org/gnome/shell]
enabled-extensions=['ubuntu-appindicators@ubuntu.com', '$SHELL_EXTENSION']
disable-user-extensions=false
welcome-dialog-last-shown-version='999'
EOF
  # The shell asks logind on the system bus; with no system bus at all it gives up.
  dbus-daemon --session --nofork --address="unix:path=$E2E_WORK/runtime/system_bus" \
    >/dev/null 2>&1 &
  DESKTOP_PIDS+=($!)
  wait_for 10 test -S "$E2E_WORK/runtime/system_bus" || { echo "no system bus" >&2; return 1; }
  env HOME="$E2E_WORK/home" XDG_DATA_HOME="$E2E_WORK/data" XDG_CONFIG_HOME="$E2E_WORK/config" \
    GSETTINGS_BACKEND=keyfile DBUS_SYSTEM_BUS_ADDRESS="unix:path=$E2E_WORK/runtime/system_bus" \
    setsid dbus-run-session -- bash -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$0.tmp" && mv "$0.tmp" "$0"
      exec gnome-shell --headless --wayland --virtual-monitor 1280x800' "$E2E_WORK/bus" \
    >"$E2E_WORK/shell.log" 2>&1 &
  E2E_SESSIONS+=($!)
  wait_for 30 grep -q 'public X11 display' "$E2E_WORK/shell.log" && wait_for 10 test -s "$E2E_WORK/bus" || {
    echo "gnome-shell did not start" >&2; cat "$E2E_WORK/shell.log" >&2; return 1; }
  SHELL_BUS=$(cat "$E2E_WORK/bus")
  E2E_BUS=$SHELL_BUS
  e2e_use_mutter_xwayland "$E2E_WORK/shell.log"
  wait_for 30 shell_true '!Main.layoutManager._startingUp' || {
    echo "gnome-shell did not finish starting" >&2; cat "$E2E_WORK/shell.log" >&2; return 1; }
  # A session starts in the overview, which hides the windows.
  shell_eval 'Main.overview.hide()' >/dev/null
  wait_for 10 shell_true '!Main.overview.visible'
}

# shell_eval JS: the value of JS in the shell, as JSON; fails when the shell threw.
shell_eval() {
  local reply
  reply=$(DBUS_SESSION_BUS_ADDRESS=$SHELL_BUS gdbus call --session -d org.gnome.Shell \
    -o /org/gnome/Shell -m org.gnome.Shell.Eval "$1" 2>&1) || return 1
  [[ $reply == "(true, "* ]] || { echo "$reply" >&2; return 1; }
  reply=${reply#(true, \'}
  echo "${reply%\')}"
}
shell_true() { [ "$(shell_eval "$1")" = true ]; }

# The memo's indicator on the top bar.
ICON='Object.entries(Main.panel.statusArea).find(([k]) => k.startsWith("appindicator-"))[1]'
MENU="$ICON.menu"
icon_shown() { shell_true "$ICON.visible && $ICON.get_transformed_size()[0] > 0"; }
menu_open() { shell_true "$MENU.isOpen"; }
# The menu is open and has come to rest: it slides and fades in.
menu_shown() {
  shell_true "$MENU.isOpen && $MENU.actor.opacity === 255 && $MENU.actor.translation_x === 0 && $MENU.actor.translation_y === 0"
}
menu_items() { shell_eval "$MENU._getMenuItems().filter(i => i.label && i.label.text).map(i => i.label.text).join('|')"; }

# pointer_click X_JS Y_JS [CLICKS]: a left click (CLICKS of them, quickly) where the two
# expressions say, with a virtual pointer of the shell's own seat.
pointer_click() {
  shell_eval "const C = imports.gi.Clutter;
    const pointer = C.get_default_backend().get_default_seat()
      .create_virtual_device(C.InputDeviceType.POINTER_DEVICE);
    const now = () => global.get_current_time() * 1000;
    pointer.notify_absolute_motion(now(), $1, $2);
    for (let i = 0; i < ${3:-1}; i++) {
      pointer.notify_button(now(), C.BUTTON_PRIMARY, C.ButtonState.PRESSED);
      pointer.notify_button(now(), C.BUTTON_PRIMARY, C.ButtonState.RELEASED);
    }" >/dev/null
}
# click_icon [CLICKS], click_item LABEL: on the memo's icon, on an item of its open menu.
click_icon() {
  pointer_click "$ICON.get_transformed_position()[0] + $ICON.get_transformed_size()[0] / 2" \
    "$ICON.get_transformed_position()[1] + $ICON.get_transformed_size()[1] / 2" "${1:-1}"
}
click_item() {
  local item="$MENU._getMenuItems().find(i => i.label && i.label.text === '$1')"
  pointer_click "$item.get_transformed_position()[0] + 20" \
    "$item.get_transformed_position()[1] + $item.get_transformed_size()[1] / 2"
}
# An empty place of the desktop: a click there closes the menu, as it does for a user.
click_desktop() { pointer_click 1000 700; }
shell_screenshot() {
  DBUS_SESSION_BUS_ADDRESS=$SHELL_BUS gdbus call --session -d org.gnome.Shell.Screenshot \
    -o /org/gnome/Shell/Screenshot -m org.gnome.Shell.Screenshot.Screenshot false false \
    "$E2E_OUT/$1.png" >/dev/null
}
dialog_win() { window_of_pid "$MEMO_PID" '【 設定パネル 】'; }

mkdir -p -m 700 "$E2E_WORK/runtime"
export XDG_RUNTIME_DIR=$E2E_WORK/runtime
shell_start || exit 1

memo=$E2E_WORK/memo
mkdir -p "$memo"
printf 'before\r\n' >"$memo/memo.txt"
printf '[Setting]\r\nTOP=150\r\nLEFT=400\r\nW=300\r\nH=200\r\n[SAVE]\r\nInterval=0\r\n' \
  >"$memo/setting.ini"
e2e_memo_start "$memo" || exit 1

check "the memo's icon stands on the shell's top bar" wait_for 10 icon_shown
check "the memo stands at its settings' place and size" \
  wait_for 10 eval '[ "$(win_geom "$MEMO_WIN")" = "400 150 300 200" ]'

# --- A left click opens the shell's menu; the memo comes forward once it has closed.
other_window_open || exit 1
check "another window takes the keyboard and goes over the memo" cover_memo
click_icon
check "a left click on the icon opens the shell's menu" wait_for 5 menu_shown
check "... with both items" test "$(menu_items)" = '"設定(C)|終了(E)"'
shell_screenshot gnome-menu
click_desktop
check "... and once it has closed the memo is in front, with the keyboard" \
  wait_for 10 eval '! menu_open && memo_in_front'
shell_screenshot gnome-memo

# --- A double click activates the memo.
check "the other window goes over the memo again" cover_memo
click_icon 2
check "a double click on the icon brings the memo to the front" wait_for 10 memo_in_front
check "... and opens no menu" eval '! wait_for 1 menu_open'

# --- The items of the shell's menu.
check "the other window goes over the memo once more" cover_memo
click_icon
wait_for 5 menu_shown
click_item '設定(C)'
check "\"設定(&C)\" from the shell's menu opens the settings dialog" \
  wait_for 10 capture DIALOG_WIN dialog_win
check "... in front, with the keyboard" wait_for 10 is_active "$DIALOG_WIN"
# キャンセル(&X) lies at 312, 216 (89 x 25) in the dialog.
read -r dialog_x dialog_y _ < <(win_geom "$DIALOG_WIN")
pointer_click $((dialog_x + 356)) $((dialog_y + 228))
check "... whose キャンセル(&X) hides it" wait_for 10 eval '[ -z "$(dialog_win)" ]'
click_icon
wait_for 5 menu_shown
click_item '終了(E)'
check "\"終了(&E)\" from the shell's menu ends the memo" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0
check "... and memo.txt keeps its text" test "$(cat "$memo/memo.txt")" = $'before\r'
kill "$OTHER_PID"; OTHER_PID=
e2e_end

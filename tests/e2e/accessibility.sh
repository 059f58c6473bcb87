#!/usr/bin/env bash
# The memo and its settings dialog as a screen reader meets them: the AT-SPI registry on a
# private session bus, Qt's accessibility on, the tree read with pyatspi and compared with a
# table of the dialog's nineteen controls, a walk by Tab whose focus events name each control
# with its value, and the value changes a field announces when typed, stepped or dragged
# (tests/e2e/a11y_tree.py).
source "$(dirname "$0")/lib.sh"
e2e_begin

# The session bus, and through it the accessibility bus and registry it starts on demand
# (at-spi-bus-launcher, at-spi2-registryd): one session, ended whole.
setsid dbus-daemon --session --nofork --print-address=3 3>"$E2E_WORK/bus" &
E2E_SESSIONS+=($!)
wait_for 10 test -s "$E2E_WORK/bus" || { echo "no session bus" >&2; exit 1; }
E2E_BUS=$(head -n1 "$E2E_WORK/bus")
export DBUS_SESSION_BUS_ADDRESS=$E2E_BUS
# Qt otherwise turns accessibility on only when the desktop's settings ask for a screen reader.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

memo=$E2E_WORK/a11y
mkdir -p "$memo"
printf '%s\r\n' '[Setting]' TOP=100 LEFT=500 W=250 H=250 CONF_Visible=1 END_Visible=1 \
  '[BG]' R=100 G=150 B=200 '[FONT]' R=10 G=20 B=30 SIZE=12 NAME=IPAGothic \
  '[BAR]' YOKO=1 TATE=0 '[SAVE]' interval=30 >"$memo/setting.ini"
e2e_memo_start "$memo" || exit 1

# Debian's own Python, which pyatspi (python3-pyatspi) is installed for.
a11y() { /usr/bin/python3 "$E2E_DIR/a11y_tree.py" "$@"; }
# The memo's settings button lies at 113, 205 (57 x 25) in the memo of 250 x 250.
e2e_click_widget "$MEMO_WIN" 141 217
check "the settings dialog opens" wait_for 10 capture DIALOG_WIN window_of_pid "$MEMO_PID" '【 設定パネル 】'
check "the memo and the dialog are on the accessibility bus" wait_for 20 a11y present
check "the tree: roles, names, values and ranges" a11y tree
check "a walk by Tab: each focus event names its control with its value" a11y walk
check "typed, stepped and dragged values are announced" a11y values
e2e_screenshot a11y-dialog

e2e_end

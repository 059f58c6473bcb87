#!/usr/bin/env bash
# The memo on GNOME's compositor: headless mutter with Xwayland, on a private session bus (the
# checks are xwayland_memo.sh's). Mutter lets no one move, resize or minimise the memo (it
# minimises no window that is off the taskbar). GNOME has no tray of its own: a second start
# is how a user brings the memo back.
source "$(dirname "$0")/lib.sh"

# mutter_start: mutter with a virtual 1280x800 screen; DISPLAY and XAUTHORITY name its
# Xwayland. Its settings are the test's own, not the user's: a user's dconf, or a GNOME
# session's XDG_CURRENT_DESKTOP (which turns on GNOME's dynamic workspaces, one workspace to
# begin with), would leave no workspace to send the memo away to. Four fixed workspaces, as
# mutter's own defaults have it.
mutter_start() {
  mkdir -p "$E2E_WORK/home" "$E2E_WORK/config/glib-2.0/settings"
  printf '[org/gnome/mutter]\ndynamic-workspaces=false\n[org/gnome/desktop/wm/preferences]\nnum-workspaces=4\n' \
    >"$E2E_WORK/config/glib-2.0/settings/keyfile"
  env -u XDG_CURRENT_DESKTOP HOME="$E2E_WORK/home" XDG_CONFIG_HOME="$E2E_WORK/config" \
    GSETTINGS_BACKEND=keyfile XDG_RUNTIME_DIR="$E2E_WORK/runtime" setsid dbus-run-session -- \
    mutter --headless --wayland --virtual-monitor 1280x800 >"$E2E_WORK/mutter.log" 2>&1 &
  E2E_SESSIONS+=($!)
  wait_for 20 grep -q 'public X11 display' "$E2E_WORK/mutter.log" || {
    echo "mutter did not start" >&2; cat "$E2E_WORK/mutter.log" >&2; return 1; }
  e2e_use_mutter_xwayland "$E2E_WORK/mutter.log"
  wait_for 20 wm_running
}
mkdir -p -m 700 "$E2E_WORK/runtime"
export XDG_RUNTIME_DIR=$E2E_WORK/runtime
mutter_start || exit 1

XW_NAME=mutter XW_NOT_OFFERED="MOVE RESIZE MINIMIZE"
source "$E2E_DIR/xwayland_memo.sh"
e2e_end

#!/usr/bin/env bash
# The memo on KDE Plasma's compositor: headless KWin with Xwayland and two workspaces, on a
# private session bus, in a scratch home (the checks are xwayland_memo.sh's). KWin offers to
# move and minimise any window that speaks its protocols (Alt+drag, its window menu), the memo
# too; the settings' place comes back at the next start.
source "$(dirname "$0")/lib.sh"

kwin_home=$E2E_WORK/kwin-home
mkdir -p -m 700 "$E2E_WORK/runtime" "$kwin_home/.config"
printf '[Desktops]\nNumber=2\nRows=1\n' >"$kwin_home/.config/kwinrc"
# A copy without the file capability (cap_sys_resource) that Debian gives the program: a
# container whose bounding set lacks it refuses to run the original.
cp /usr/bin/kwin_wayland "$E2E_WORK/kwin_wayland"
# KWin puts its Xwayland's socket there but, unlike Xvfb or mutter, does not make the folder,
# which a freshly booted machine has but a bare container may lack.
[ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix

# kwin_start: KWin with a virtual 1280x800 screen, drawn without OpenGL (KWIN_COMPOSE=Q);
# DISPLAY and XAUTHORITY name its Xwayland, as KWin hands them to the session's program.
kwin_start() {
  HOME=$kwin_home XDG_CONFIG_HOME=$kwin_home/.config XDG_RUNTIME_DIR=$E2E_WORK/runtime \
    KWIN_COMPOSE=Q setsid dbus-run-session -- "$E2E_WORK/kwin_wayland" --virtual --xwayland \
    --width 1280 --height 800 --socket wayland-velmora \
    --exit-with-session "sh -c 'env >\"$E2E_WORK/kwin.env\"; exec sleep 3600'" \
    >"$E2E_WORK/kwin.log" 2>&1 &
  E2E_SESSIONS+=($!)
  wait_for 30 grep -q '^DISPLAY=' "$E2E_WORK/kwin.env" || {
    echo "KWin did not start" >&2; cat "$E2E_WORK/kwin.log" >&2; return 1; }
  export DISPLAY XAUTHORITY
  DISPLAY=$(sed -n 's/^DISPLAY=//p' "$E2E_WORK/kwin.env")
  XAUTHORITY=$(sed -n 's/^XAUTHORITY=//p' "$E2E_WORK/kwin.env")
  [ -n "$XAUTHORITY" ] || unset XAUTHORITY
  wait_for 20 wm_running
}
export XDG_RUNTIME_DIR=$E2E_WORK/runtime
kwin_start || exit 1

XW_NAME=kwin XW_NOT_OFFERED="RESIZE"
source "$E2E_DIR/xwayland_memo.sh"
e2e_end

# The Wayland harness, sourced after lib.sh: headless sway (pixman renderer, Xwayland) and
# waybar on a private D-Bus session bus, all run as an ordinary user (sway refuses root; as
# root a throwaway system user is made).
#   wl_begin                 the bus and sway, with the memo's rules from the README
#   wl_sway_start            sway again, after it exited
#   wl_panel_start           waybar, with its tray and its window list; waits for the tray
#   wl_panel_stop            ends waybar
#   wl_memo_start DIR        the memo from DIR, as a user starts it (DISPLAY and WAYLAND_DISPLAY)
#   wl_as CMD...             runs CMD as the session's user, in the session
#   wl_cover_start           a floating X11 window (instance "covering") over the memo
# WL_CLIENT (the panel's D-Bus side, sni_client.py) and WL_XDGTOKEN (XDGTOKEN_BIN) are copies
# in the session's folder: the user may not reach the tree they come from (a clone in a folder
# of root's own, mode 0700).
WL_WORK=$E2E_WORK/wayland
WL_CLIENT=$WL_WORK/sni_client.py
WL_XDGTOKEN=$WL_WORK/xdgtoken
WL_PIDS=()
WL_USER=$(e2e_ordinary_user) || exit 1
mkdir -p "$WL_WORK/runtime" "$WL_WORK/home"
cp "$E2E_DIR/sni_client.py" "$WL_CLIENT"
[ -n "${XDGTOKEN_BIN:-}" ] && cp "$XDGTOKEN_BIN" "$WL_XDGTOKEN"
chmod 755 "$E2E_WORK"
chmod 700 "$WL_WORK/runtime"
chown -R "$WL_USER:" "$WL_WORK"
WL_BUS=
COVER_PID=
WL_SWAYSOCK=
WL_DISPLAY=

# wl_as CMD...: CMD as the session's user, with the session's environment only (exec, so that
# `wl_as CMD &` leaves CMD's own PID in $!).
wl_as() {
  local become=()
  [ "$(id -u)" = 0 ] && become=(setpriv --reuid="$WL_USER" --regid="$(id -g "$WL_USER")" --clear-groups)
  exec "${become[@]}" env -i PATH=/usr/bin:/bin HOME="$WL_WORK/home" LANG=C.UTF-8 NO_AT_BRIDGE=1 \
    XDG_RUNTIME_DIR="$WL_WORK/runtime" ${WL_BUS:+DBUS_SESSION_BUS_ADDRESS=$WL_BUS} \
    WAYLAND_DISPLAY=wayland-1 ${WL_DISPLAY:+DISPLAY=$WL_DISPLAY} \
    ${WL_SWAYSOCK:+SWAYSOCK=$WL_SWAYSOCK} "$@"
}
wl_run() { (wl_as "$@"); }

wl_cleanup() {
  local i
  [ -n "$MEMO_PID" ] && kill "$MEMO_PID" 2>/dev/null && wait_for 5 memo_gone
  [ -n "$COVER_PID" ] && kill "$COVER_PID" 2>/dev/null
  for ((i = ${#WL_PIDS[@]} - 1; i >= 0; i--)); do kill "${WL_PIDS[i]}" 2>/dev/null; done
  MEMO_PID=
  e2e_cleanup
}
trap wl_cleanup EXIT

wl_begin() {
  cat >"$WL_WORK/sway.conf" <<CONF
xwayland enable
output HEADLESS-1 resolution 1280x800 position 0 0
# What the README asks of a sway user for the memo.
$(sed -n '/^# sway-rules-begin/,/^# sway-rules-end/p' "$E2E_DIR/../../README.md" | grep -v '^#')
# The test's own floating window, over the memo's place.
for_window [instance="^covering$"] floating enable
for_window [instance="^covering$"] move position 420 170
exec sh -c 'echo \$DISPLAY > $WL_WORK/display'
CONF
  (wl_as dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
    3>"$WL_WORK/bus.addr" 4>"$WL_WORK/bus.pid") || return 1
  WL_BUS=$(head -n1 "$WL_WORK/bus.addr")
  WL_PIDS+=("$(cat "$WL_WORK/bus.pid")")
  wl_sway_start
}

# wl_sway_start: sway on the session's bus, also again after it exited.
wl_sway_start() {
  rm -f "$WL_WORK/display" "$WL_WORK"/runtime/sway-ipc.*.sock
  WL_SWAYSOCK= WL_DISPLAY=
  wl_as env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$WL_WORK/sway.conf" >>"$WL_WORK/sway.log" 2>&1 &
  WL_PIDS+=($!)
  wait_for 20 wl_sway_up || { echo "sway did not start" >&2; cat "$WL_WORK/sway.log" >&2; return 1; }
  WL_SWAYSOCK=$(ls "$WL_WORK"/runtime/sway-ipc.*.sock | head -n1)
  WL_DISPLAY=$(cat "$WL_WORK/display")
}
wl_sway_up() { ls "$WL_WORK"/runtime/sway-ipc.*.sock && test -S "$WL_WORK/runtime/wayland-1" && test -s "$WL_WORK/display"; }

# The panel as the README has sway users set it: the memo's title on the window list's
# ignore-list.
wl_panel_start() {
  printf '%s\n' '{"position":"bottom","height":30,"modules-left":["wlr/taskbar"],' \
    '"modules-right":["tray"],"wlr/taskbar":{"format":"{title}","ignore-list":["Zendory"]},' \
    '"tray":{"icon-size":22}}' \
    >"$WL_WORK/waybar.json"
  wl_as waybar -c "$WL_WORK/waybar.json" >>"$WL_WORK/waybar.log" 2>&1 &
  WL_PANEL_PID=$!
  WL_PIDS+=($!)
  wait_for 20 wl_host_registered || { echo "waybar's tray did not start" >&2; return 1; }
}
wl_panel_stop() {
  kill "$WL_PANEL_PID" && wait "$WL_PANEL_PID" 2>/dev/null
  wait_for 10 eval '! wl_run busctl --user status org.kde.StatusNotifierWatcher'
}
wl_host_registered() {
  wl_run busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered | grep -q true
}
wl_item_registered() { wl_run python3 "$WL_CLIENT" items | grep -q StatusNotifierItem; }

# wl_memo_start DIR [ENV-ARG...]: the memo installed into DIR and started as a user starts
# it, with these changes to its environment (NAME=VALUE, -u NAME).
wl_memo_start() {
  cp "$VELMORA_BIN" "$1/velmora"
  chown -R "$WL_USER:" "$1"
  (cd "$1" && wl_as env "${@:2}" ./velmora >>"$1/stderr.log" 2>&1) &
  MEMO_PID=$!
  wait_for 20 wl_tree_has Zendory || { echo "the memo window did not appear" >&2; return 1; }
}

# wl_tree: sway's windows, one a line: name, x, y, width, height, border, focused, sticky,
# floating (each window's rect is its content's: the border lies outside it).
wl_tree() {
  wl_run swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n, floating=False):
    if n.get("pid"):
        r = n["rect"]; w = n["window_rect"]
        print("\t".join(map(str, (n["name"], r["x"] + w["x"], r["y"] + w["y"], w["width"],
              w["height"], n["border"], n["focused"], n.get("sticky"), floating))))
    for c in n.get("nodes", []): walk(c, floating)
    for c in n.get("floating_nodes", []): walk(c, True)
walk(json.load(sys.stdin))'
}
wl_tree_has() { wl_tree | cut -f1 | grep -qxF "$1"; }
# wl_tree_memo FIELD VALUE: the memo's FIELD (name x y width height border focused sticky floating)
wl_tree_memo() {
  local column
  column=$(echo "name x y width height border focused sticky floating" | tr ' ' '\n' | grep -nx "$1" | cut -d: -f1)
  test "$(wl_tree | awk -F'\t' '$1 == "Zendory"' | cut -f"$column")" = "$2"
}
wl_memo_rect_is() {
  wl_tree | awk -F'\t' -v want="$1 $2 $3 $4" '$1 == "Zendory" && $2" "$3" "$4" "$5 == want && $6 == "none" && $9 == "True" {ok = 1} END {exit !ok}'
}
# wl_on_top NAME: NAME is the topmost of the floating windows of its workspace (sway draws a
# workspace's floating_nodes in their order, the last on top).
wl_on_top() {
  wl_run swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("type") == "workspace":
        names = [c.get("name") for c in n.get("floating_nodes", [])]
        if sys.argv[1] in names:
            sys.exit(0 if names[-1] == sys.argv[1] else 1)
    for c in n.get("nodes", []):
        walk(c)
walk(json.load(sys.stdin))
sys.exit(1)' "$1"
}

# wl_cover_start: a floating window over the memo, which takes the keyboard and lies on top;
# COVER_PID is its PID.
wl_cover_start() {
  wl_as xmessage -name covering 'a covering window' &
  COVER_PID=$!
  wait_for 10 eval 'wl_focused_is covering && wl_on_top covering'
}
wl_cover_stop() {
  kill "$COVER_PID" 2>/dev/null && wait "$COVER_PID" 2>/dev/null
  COVER_PID=
  wait_for 10 eval '! wl_tree_has covering'
}

wl_focused_is() { wl_tree | awk -F'\t' -v name="$1" '$7 == "True" && $1 == name {ok = 1} END {exit !ok}'; }

# wl_plain X Y W H: each row of the screen's pixels in that rectangle is of one colour.
wl_plain() {
  wl_run grim -g "$1,$2 $3x$4" -t ppm "$WL_WORK/part.ppm" && python3 - "$WL_WORK/part.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)
width, height, pixels = int(fields[1]), int(fields[2]), fields[4]
rows = [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]
sys.exit(0 if all(row == row[:3] * width for row in rows) else 1)
PY
}
# In the 30-pixel bar at the foot of the 1280x800 screen: the tray icon at the right end is
# drawn, and the window list (the left two thirds) shows no window.
wl_tray_drawn() { ! wl_plain 1180 770 100 30; }
wl_window_list_empty() { wl_plain 0 770 850 30; }
wl_screenshot() { wl_run grim "$WL_WORK/shot.png" && cp "$WL_WORK/shot.png" "$E2E_OUT/$1.png"; }

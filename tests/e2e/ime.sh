#!/usr/bin/env bash
# Japanese typed through a real input method, as Japanese users type all day: Mozc through
# fcitx5 (KDE's and many distributions' framework) and through IBus (GNOME's), each on the X11
# desktop with a session bus and a home of its own. "nihongo", Space, Return gives 日本語 in
# the memo, and memo.txt holds it in CP932. Mozc refuses to run as root: as root the input
# method and the memo run as nobody.
source "$(dirname "$0")/lib.sh"
e2e_begin
chmod 755 "$E2E_WORK"

become=()
[ "$(id -u)" = 0 ] && become=(setpriv --reuid=65534 --regid=65534 --clear-groups)
IME_HOME=
IME_BUS=
# as CMD...: CMD as the input method's user, in its session (exec: $! is CMD's own PID).
as() {
  exec "${become[@]}" env -i PATH=/usr/bin:/bin HOME="$IME_HOME/home" LANG=C.UTF-8 \
    LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$IME_HOME/runtime" DISPLAY="$DISPLAY" \
    GSETTINGS_BACKEND=memory ${IME_BUS:+DBUS_SESSION_BUS_ADDRESS=$IME_BUS} "$@"
}
run() { (as "$@"); }
IME_PIDS=()
# mozc_server detaches itself: it is found by its HOME.
own_mozc() {
  local p
  for p in $(pgrep -x mozc_server); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "HOME=$IME_HOME/home" && echo "$p"
  done
}
# ime_stop: ends the input method's session and what it started.
ime_stop() {
  local i
  [ -n "$MEMO_PID" ] && kill "$MEMO_PID" 2>/dev/null && wait_for 5 memo_gone
  MEMO_PID=
  [ -n "$IME_HOME" ] && IME_PIDS+=($(own_mozc))
  for ((i = ${#IME_PIDS[@]} - 1; i >= 0; i--)); do kill "${IME_PIDS[i]}" 2>/dev/null; done
  IME_PIDS=()
}
trap 'ime_stop; e2e_cleanup' EXIT

# fcitx5 with Mozc as the group's input method.
fcitx5_start() {
  mkdir -p "$IME_HOME/home/.config/fcitx5"
  cat >"$IME_HOME/home/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE
  [ -n "${become[*]}" ] && chown -R 65534:65534 "$IME_HOME"
  as fcitx5 -D >"$IME_HOME/fcitx5.log" 2>&1 &
  IME_PIDS+=($!)
  wait_for 30 run fcitx5-remote || {
    echo "fcitx5 did not start" >&2; cat "$IME_HOME/fcitx5.log" >&2; return 1; }
}
fcitx5_mozc_on() { run fcitx5-remote -o; [ "$(run fcitx5-remote -n)" = mozc ]; }

# IBus with Mozc's engine, which starts in hiragana (as Mozc's setup does for a Japanese
# desktop).
ibus_start() {
  mkdir -p "$IME_HOME/home/.config/mozc"
  cat >"$IME_HOME/home/.config/mozc/ibus_config.textproto" <<'CONFIG'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
CONFIG
  [ -n "${become[*]}" ] && chown -R 65534:65534 "$IME_HOME"
  as ibus-daemon --panel=disable --emoji-extension=disable --xim >"$IME_HOME/ibus.log" 2>&1 &
  IME_PIDS+=($!)
  # `ibus engine NAME` says 1 also where it chose the engine: the engine is asked back.
  wait_for 30 eval 'run ibus engine mozc-jp >/dev/null 2>&1; ibus_mozc_on' || {
    echo "IBus did not start" >&2; cat "$IME_HOME/ibus.log" >&2; return 1; }
}
ibus_mozc_on() { [ "$(run ibus engine)" = mozc-jp ]; }

# type_japanese FRAMEWORK: the memo typed into through FRAMEWORK (fcitx5 or ibus) and Mozc.
type_japanese() {
  local framework=$1
  IME_HOME=$E2E_WORK/$framework
  local memo=$IME_HOME/memo
  mkdir -p -m 700 "$IME_HOME/runtime"
  mkdir -p "$memo"
  cp "$VELMORA_BIN" "$memo/velmora"
  printf '[SAVE]\r\nInterval=0\r\n' >"$memo/setting.ini"
  [ -n "${become[*]}" ] && chown -R 65534:65534 "$IME_HOME"
  IME_BUS=
  { read -r IME_BUS; read -r bus_pid; } < <(run dbus-daemon --session --fork --print-address=1 --print-pid=1)
  IME_PIDS+=("$bus_pid")
  "${framework}_start" || { check "$framework starts" false; return; }

  (cd "$memo" && as env XMODIFIERS="@im=$framework" QT_IM_MODULE="$framework" ./velmora \
    >>"$memo/stderr.log" 2>&1) &
  MEMO_PID=$!
  wait_for 20 capture MEMO_WIN window_of_pid "$MEMO_PID" Zendory || {
    check "$framework: the memo starts" false; return; }

  e2e_click_widget "$MEMO_WIN" 60 60
  e2e_key ctrl+End
  check "$framework: Mozc switches on in the memo" wait_for 10 "${framework}_mozc_on"
  # The pictures are taken once the memo shows what Mozc made of the keys: the reading, then
  # its conversion; and once the memo has the converted text, which must be in it before
  # SIGTERM, which comes by another way than the keys.
  win_shot "$MEMO_WIN" "$IME_HOME/shown.png"
  xdotool type --delay 120 nihongo
  wait_for 10 looks_changed "$MEMO_WIN" "$IME_HOME/shown.png" ||
    echo "$framework: the memo showed no reading" >&2
  e2e_screenshot "ime-$framework-preedit"
  win_shot "$MEMO_WIN" "$IME_HOME/shown.png"
  e2e_key space
  wait_for 10 looks_changed "$MEMO_WIN" "$IME_HOME/shown.png" ||
    echo "$framework: the memo showed no conversion" >&2
  e2e_screenshot "ime-$framework-candidate"
  e2e_key Return
  e2e_input_handled
  e2e_screenshot "ime-$framework-committed"
  kill -TERM "$MEMO_PID"
  check "... the memo ends and saves" e2e_memo_wait_exit 10
  check "... memo.txt ends with 日本語 in CP932" \
    test "$(tail -c 6 "$memo/memo.txt" | od -An -tx1 | tr -d ' \n')" = 93fa967b8cea
  ime_stop
}

type_japanese fcitx5
type_japanese ibus
e2e_end

#!/usr/bin/env bash
# Japanese typed through a real input method, as Japanese users type all day: fcitx5 with
# Mozc on the X11 desktop. "nihongo", Space, Return gives 日本語 in the memo, and memo.txt
# holds it in CP932. Mozc refuses to run as root: as root the input method and the memo run
# as nobody.
source "$(dirname "$0")/lib.sh"
e2e_begin

ime=$E2E_WORK/ime
memo=$ime/memo
mkdir -p "$ime/home/.config/fcitx5" "$ime/runtime" "$memo"
chmod 755 "$E2E_WORK"
chmod 700 "$ime/runtime"
cat >"$ime/home/.config/fcitx5/profile" <<'PROFILE'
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
cp "$VELMORA_BIN" "$memo/velmora"
printf '[SAVE]\r\nInterval=0\r\n' >"$memo/setting.ini"
become=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$ime"
  become=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
IME_BUS=
# as CMD...: CMD as the input method's user, in its session (exec: $! is CMD's own PID).
as() {
  exec "${become[@]}" env -i PATH=/usr/bin:/bin HOME="$ime/home" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    XDG_RUNTIME_DIR="$ime/runtime" DISPLAY="$DISPLAY" ${IME_BUS:+DBUS_SESSION_BUS_ADDRESS=$IME_BUS} "$@"
}
run() { (as "$@"); }
IME_PIDS=()
# mozc_server detaches itself: it is found by its HOME.
own_mozc() {
  local p
  for p in $(pgrep -x mozc_server); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "HOME=$ime/home" && echo "$p"
  done
}
ime_cleanup() {
  local i
  [ -n "$MEMO_PID" ] && kill "$MEMO_PID" 2>/dev/null && wait_for 5 memo_gone
  IME_PIDS+=($(own_mozc))
  for ((i = ${#IME_PIDS[@]} - 1; i >= 0; i--)); do kill "${IME_PIDS[i]}" 2>/dev/null; done
  MEMO_PID=
  e2e_cleanup
}
trap ime_cleanup EXIT

{ read -r IME_BUS; read -r bus_pid; } < <(run dbus-daemon --session --fork --print-address=1 --print-pid=1)
IME_PIDS+=("$bus_pid")
as fcitx5 -D >"$ime/fcitx5.log" 2>&1 &
IME_PIDS+=($!)
wait_for 30 run fcitx5-remote || { echo "fcitx5 did not start" >&2; exit 1; }

(cd "$memo" && as env XMODIFIERS=@im=fcitx QT_IM_MODULE=fcitx ./velmora >>"$memo/stderr.log" 2>&1) &
MEMO_PID=$!
wait_for 20 capture MEMO_WIN window_of_pid "$MEMO_PID" Zendory || { echo "no memo window" >&2; exit 1; }

mozc_on() { run fcitx5-remote -o; [ "$(run fcitx5-remote -n)" = mozc ]; }
e2e_click_widget "$MEMO_WIN" 60 60
e2e_key ctrl+End
check "Mozc switches on in the memo" wait_for 10 mozc_on
xdotool type --delay 120 nihongo
sleep 0.5
e2e_screenshot ime-preedit
e2e_key space
sleep 0.5
e2e_screenshot ime-candidate
e2e_key Return
sleep 0.5
e2e_screenshot ime-committed
kill -TERM "$MEMO_PID"
check "the memo ends and saves" e2e_memo_wait_exit 10
check "memo.txt ends with 日本語 in CP932" \
  test "$(tail -c 6 "$memo/memo.txt" | od -An -tx1 | tr -d ' \n')" = 93fa967b8cea

e2e_end

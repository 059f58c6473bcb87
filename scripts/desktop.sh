# A private virtual X desktop: Xvfb, the IceWM window manager (which is also a tray host),
# and helpers to find windows on it. Sourced by ./run and the end-to-end tests.
# Every process started here runs in a session of its own, so a Ctrl+C in the terminal
# reaches only whom the caller forwards it to.

DESKTOP_PIDS=()

# desktop_start WORKDIR [WIDTHxHEIGHT]: starts Xvfb on a free display (it picks the number
# itself) and exports DISPLAY.
desktop_start() {
  local work=$1 size=${2:-1024x768} n
  mkdir -p "$work/icewm"
  rm -f "$work/display"
  setsid Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
    3>"$work/display" 2>"$work/xvfb.log" &
  DESKTOP_PIDS+=($!)
  for ((n = 0; n < 100; n++)); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start (see $work/xvfb.log)" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# desktop_start_wm WORKDIR: starts IceWM, with its taskbar and tray, and waits for it.
desktop_start_wm() {
  local work=$1
  ICEWM_PRIVCFG="$work/icewm" setsid icewm >"$work/icewm.log" 2>&1 &
  DESKTOP_PIDS+=($!)
  wait_for 10 wm_running || { echo "IceWM did not start (see $work/icewm.log)" >&2; return 1; }
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# desktop_stop: ends what desktop_start and desktop_start_wm started, newest first.
desktop_stop() {
  local i
  for ((i = ${#DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${DESKTOP_PIDS[i]}" 2>/dev/null
    wait "${DESKTOP_PIDS[i]}" 2>/dev/null
  done
  DESKTOP_PIDS=()
}

# wait_for SECONDS CMD...: runs CMD every 0.1 s until it succeeds; fails after SECONDS.
wait_for() {
  local n=$(($1 * 10))
  shift
  while ((n-- > 0)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# capture VAR CMD...: runs CMD and keeps what it printed in VAR; true when CMD succeeded and
# printed something. With wait_for it retries a look-up that xdotool can lose to a window
# vanishing during its walk.
capture() {
  local out
  out=$("${@:2}") && [ -n "$out" ] && printf -v "$1" '%s' "$out"
}

# window_of_pid PID NAME: the visible window called NAME that belongs to process PID.
window_of_pid() {
  local w
  for w in $(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null); do
    [ "$(xdotool getwindowpid "$w" 2>/dev/null)" = "$1" ] && { echo "$w"; return 0; }
  done
  return 1
}

# screenshot FILE: the whole screen as PNG.
screenshot() { import -window root "$1"; }

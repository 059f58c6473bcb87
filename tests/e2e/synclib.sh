# Machines on one host for the end-to-end tests: two or three, named a, b, c, each with a
# Syncthing that shares its memo folder with the others over loopback only (no discovery,
# relays, NAT traversal or usage reports), its own virtual desktop (Xvfb and IceWM), its own
# host name, runtime and state folders, and its memo's error output in a log whose every line
# carries the time it came. Sourced after lib.sh, whose `check` and `e2e_end` it uses:
#   sync_machines a b [c]         the machines of the test (before anything else)
#   sync_seed FILE TEXT           a file of the memo folder, on machine a, before the start
#   sync_begin [X=SIZE...]        Syncthings connected and in sync, a desktop per machine
#   sync_settle [SECONDS]         waits until every folder holds the same files, quiet
#   m_start X, m_exit X           start the memo of machine X / end it (SIGTERM: saved)
#   m_type X WORD                 a click into the memo, ctrl+End, WORD and Return
#   m_keys X KEYS..., m_typed X TEXT   keys after a click into the memo / text typed as it is
#   m_text X, m_geom X            the text the window shows / its "X Y W H"
#   m_settings_place X TOP LEFT   the window moved through the settings dialog
#   m_offline X, m_online X       X's Syncthing stops / resumes talking to the others
#   ledger_type X WORD            m_type, then whether X's window shows WORD at once
#   notices X [SINCE]             X's notices, each with the time it came
#   sync_evidence LABEL           screenshots, files and logs of every machine into E2E_OUT
set -u
SYNC_FOLDER=memo
SYNC_MACHINES=()
declare -A ST_GUI ST_PORT ST_KEY ST_ID M_DISPLAY M_PID M_SIZE
# Syncthings and memos, each the leader of a process group of its own.
SYNC_PIDS=()
SYNC_TEST=$(basename "$0" .sh)${SYNC_RUN:+-run$SYNC_RUN}
BLOCK_BEGIN='===== 他の端末で変更された内容 ====='
BLOCK_END='===== ここまで ====='
# Each machine's memo gets a host name of its own in a UTS namespace (E2E_UTS, lib.sh).
# Without one they all share this host's name, and a test that needs them apart skips.
SYNC_UTS=("${E2E_UTS[@]}")
SYNC_HOSTNAMES=${SYNC_UTS[*]:+1}

trap 'sync_cleanup; e2e_cleanup' EXIT

machine_dir() { echo "$E2E_WORK/$1"; }
memo_dir() { echo "$E2E_WORK/$1/memo"; }
memo_log() { echo "$E2E_WORK/$1/velmora.log"; }
others() { local m; for m in "${SYNC_MACHINES[@]}"; do [ "$m" = "$1" ] || echo "$m"; done; }
on() { local m=$1; shift; DISPLAY=${M_DISPLAY[$m]} "$@"; }

# sync_cleanup: every memo and Syncthing asked to end; a group that has not ended within 20 s
# (a memo whose box waits for an answer, say) is killed, and named.
sync_cleanup() {
  local i pid
  for ((i = ${#SYNC_PIDS[@]} - 1; i >= 0; i--)); do kill -- -"${SYNC_PIDS[i]}" 2>/dev/null; done
  for ((i = ${#SYNC_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${SYNC_PIDS[i]}
    if ! wait_for 20 eval "! kill -0 -- -$pid"; then
      echo "cleanup: $(ps -o args= -p "$pid" 2>/dev/null || echo "group $pid") did not end on SIGTERM; killed" >&2
      kill -9 -- -"$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
  done
}

# free_ports N: N TCP ports of 127.0.0.1 that nothing listens on now, so that a test of
# another checkout running beside this one does not take them.
free_ports() {
  python3 - "$1" <<'PY'
import socket, sys
held = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    held.append(s)
print(" ".join(str(s.getsockname()[1]) for s in held))
PY
}

sync_machines() {
  local ports m i=0
  SYNC_MACHINES=("$@")
  # The evidence of an earlier run of this test would be taken for this one's.
  rm -rf "$E2E_OUT/sync-evidence/$SYNC_TEST"-*
  read -r -a ports < <(free_ports $((2 * $#)))
  for m in "$@"; do
    ST_GUI[$m]=127.0.0.1:${ports[i++]}
    ST_PORT[$m]=${ports[i++]}
    M_SIZE[$m]=1024x768
    mkdir -p "$(memo_dir "$m")/.stfolder" "$(machine_dir "$m")/run" "$(machine_dir "$m")/state"
    chmod 700 "$(machine_dir "$m")/run"
    # What the README has each machine keep to itself.
    printf 'velmora\nvelmora.log\nbackup.txt\n' >"$(memo_dir "$m")/.stignore"
    # The folder holds the program, as a portable install does; the same bytes everywhere.
    cp -p "$VELMORA_BIN" "$(memo_dir "$m")/velmora"
  done
}

# sync_seed FILE TEXT: FILE of machine a's memo folder holds TEXT (printf's escapes) before
# Syncthing starts; the others get it from a.
sync_seed() { printf "$2" >"$(memo_dir a)/$1"; }

st_api() {
  local m=$1 method=$2 path=$3
  shift 3
  curl -sf -X "$method" -H "X-API-Key: ${ST_KEY[$m]}" "http://${ST_GUI[$m]}$path" "$@"
}

# st_setup M: keys and a configuration that listens and talks on 127.0.0.1 only, written
# before the first start so that nothing ever goes beyond loopback.
st_setup() {
  local m=$1 home=$E2E_WORK/st/$1
  mkdir -p "$home"
  syncthing generate --home="$home" --no-default-folder --skip-port-probing >"$home/generate.log" 2>&1 || return 1
  python3 - "$home/config.xml" "${ST_GUI[$m]}" "${ST_PORT[$m]}" "$m" <<'PY'
import sys, xml.etree.ElementTree as ET
path, gui, port, name = sys.argv[1:]
tree = ET.parse(path)
root = tree.getroot()
root.find('gui/address').text = gui
root.find('device').set('name', name)
options = root.find('options')
for key, value in {'listenAddress': f'tcp://127.0.0.1:{port}', 'globalAnnounceEnabled': 'false',
                   'localAnnounceEnabled': 'false', 'relaysEnabled': 'false', 'natEnabled': 'false',
                   'urAccepted': '-1', 'crashReportingEnabled': 'false', 'autoUpgradeIntervalH': '0',
                   'startBrowser': 'false', 'announceLANAddresses': 'false',
                   'stunKeepaliveStartS': '0'}.items():
    options.find(key).text = value
tree.write(path)
PY
  ST_KEY[$m]=$(sed -n 's:.*<apikey>\(.*\)</apikey>.*:\1:p' "$home/config.xml")
  STNORESTART=1 STNOUPGRADE=1 setsid syncthing serve --home="$home" --no-browser --no-restart \
    --no-upgrade >"$home/serve.log" 2>&1 &
  SYNC_PIDS+=($!)
  wait_for 30 st_api "$m" GET /rest/system/ping || { echo "syncthing $m did not answer" >&2; return 1; }
  ST_ID[$m]=$(st_api "$m" GET /rest/system/status | jq -r .myID)
}

# st_share M: the other machines as devices at their loopback addresses, and the memo folder
# shared with them (rescans every 5 s, file watching on).
st_share() {
  local m=$1 o devices="{\"deviceID\":\"${ST_ID[$1]}\"}"
  for o in $(others "$m"); do
    st_api "$m" POST /rest/config/devices -d "{\"deviceID\":\"${ST_ID[$o]}\",\"name\":\"$o\",
      \"addresses\":[\"tcp://127.0.0.1:${ST_PORT[$o]}\"]}" || return 1
    devices+=",{\"deviceID\":\"${ST_ID[$o]}\"}"
  done
  st_api "$m" PUT /rest/config/folders/$SYNC_FOLDER -d "{\"id\":\"$SYNC_FOLDER\",\"label\":\"memo\",
    \"path\":\"$(memo_dir "$m")\",\"type\":\"sendreceive\",\"rescanIntervalS\":5,
    \"fsWatcherEnabled\":true,\"fsWatcherDelayS\":1,\"devices\":[$devices]}"
}

# connected M O: M's Syncthing has a connection to O's.
connected() { st_api "$1" GET /rest/system/connections | jq -e ".connections[\"${ST_ID[$2]}\"].connected"; }
all_connected() {
  local m o
  for m in "${SYNC_MACHINES[@]}"; do
    for o in $(others "$m"); do connected "$m" "$o" || return 1; done
  done
}

# folder_digest M: the shared files of M's folder and their hashes; what the .stignore keeps
# to the machine and Syncthing's own files left out.
folder_digest() {
  (cd "$(memo_dir "$1")" && find . -type f ! -path './.stfolder*' ! -path './.stversions/*' \
    ! -name .stignore ! -name velmora ! -name velmora.log ! -name backup.txt \
    ! -name '.syncthing.*.tmp' -printf '%P\n' | sort |
    while read -r f; do printf '%s %s\n' "$f" "$(sha1sum <"$f" | cut -c1-12)"; done)
}

in_sync() {
  local m o first
  for m in "${SYNC_MACHINES[@]}"; do
    st_api "$m" GET "/rest/db/status?folder=$SYNC_FOLDER" |
      jq -e '.state == "idle" and .needTotalItems == 0' || return 1
    for o in $(others "$m"); do
      st_api "$m" GET "/rest/db/completion?folder=$SYNC_FOLDER&device=${ST_ID[$o]}" |
        jq -e '.completion == 100' || return 1
    done
  done
  first=$(folder_digest "${SYNC_MACHINES[0]}")
  for m in "${SYNC_MACHINES[@]:1}"; do [ "$(folder_digest "$m")" = "$first" ] || return 1; done
}

# sync_settle [SECONDS]: in sync for six looks in a row, a second apart (longer than
# Syncthing's watch delay and the memo's autosave tick).
# Says how long it took, which tells a slow merge or a sync engine going round in circles.
sync_settle() {
  local n=0 ok=0 start=${EPOCHREALTIME%.*}
  while ((n++ < ${1:-90})); do
    if in_sync >/dev/null 2>&1; then
      ((++ok >= 6)) && { echo "  (settled in $((${EPOCHREALTIME%.*} - start)) s)"; return 0; }
    else
      ok=0
    fi
    sleep 1
  done
  echo "the folders did not settle in ${1:-90} s" >&2
  return 1
}

# sync_begin [M=SIZE...]: every Syncthing connected to every other and in sync, then a
# desktop per machine (1024x768 unless given).
sync_begin() {
  local m arg
  for arg in "$@"; do M_SIZE[${arg%%=*}]=${arg#*=}; done
  for m in "${SYNC_MACHINES[@]}"; do st_setup "$m" || return 1; done
  for m in "${SYNC_MACHINES[@]}"; do st_share "$m" >/dev/null || return 1; done
  wait_for 60 all_connected || { echo "the Syncthings did not connect" >&2; return 1; }
  sync_settle 120 || return 1
  for m in "${SYNC_MACHINES[@]}"; do
    desktop_start "$(machine_dir "$m")/desk" "${M_SIZE[$m]}" && desktop_start_wm "$(machine_dir "$m")/desk" || return 1
    M_DISPLAY[$m]=$DISPLAY
  done
  [ -n "$SYNC_HOSTNAMES" ] || echo "note: no UTS namespace may be made here, so every memo runs under this host's name" >&2
}

# --- Taking a machine off the network: its Syncthing pauses every other device.
m_offline() {
  local o
  for o in $(others "$1"); do st_api "$1" POST "/rest/system/pause?device=${ST_ID[$o]}" || return 1; done
  wait_for 30 cut_off "$1" || { echo "machine $1 is still connected" >&2; return 1; }
}
cut_off() {
  local o
  for o in $(others "$1"); do
    ! connected "$1" "$o" && ! connected "$o" "$1" || return 1
  done
}
m_online() {
  local o
  for o in $(others "$1"); do st_api "$1" POST "/rest/system/resume?device=${ST_ID[$o]}" || return 1; done
  wait_for 60 all_connected || { echo "machine $1 did not connect again" >&2; return 1; }
}

# --- The memo of a machine.
# m_win M: M's memo window. xdotool's walk of the windows can fail while another window comes
# or goes (a notice's balloon, say), so the look-up is tried again for a while.
m_win() { local w; wait_for 10 capture w m_win_now "$1" && echo "$w"; }
m_win_now() { on "$1" xdotool search --onlyvisible --name '^Zendory$' 2>/dev/null | head -n1; }

# stamp_lines: each line read, with the time it came (seconds since the epoch) in front.
stamp_lines() {
  local line
  while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done
}

# m_start M: starts M's memo from its folder, under the host name host-M where it may, with
# M's own runtime and state folders, and waits for its window.
m_start() {
  local m=$1 dir
  dir=$(machine_dir "$m")
  local name=(env)
  [ -n "$SYNC_HOSTNAMES" ] && name=("${SYNC_UTS[@]}" sh -c 'hostname "$0" && exec "$@"' "host-$m" env)
  (cd "$dir" && exec 2> >(stamp_lines >>"$(memo_log "$m")") &&
    exec setsid "${name[@]}" -u DBUS_SESSION_BUS_ADDRESS DISPLAY="${M_DISPLAY[$m]}" \
      QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$dir/run" XDG_STATE_HOME="$dir/state" \
      "$(memo_dir "$m")/velmora" >/dev/null) &
  M_PID[$m]=$!
  SYNC_PIDS+=($!)
  wait_for 20 capture _ m_win_now "$m" || { echo "the memo window of $m did not appear" >&2; return 1; }
}

# m_exit M: an orderly end (SIGTERM runs the exit save, as the exit button does).
m_exit() {
  local pid=${M_PID[$1]}
  kill -TERM "$pid"
  wait_for 20 eval "! kill -0 $pid" || { echo "the memo of $1 did not end" >&2; return 1; }
  wait "$pid" 2>/dev/null
  M_PID[$1]=
}

# m_click M X Y: a click at X, Y inside M's memo window.
m_click() {
  local m=$1 w x y
  w=$(m_win "$m") || { echo "no memo window on $m" >&2; return 1; }
  read -r x y _ < <(on "$m" win_geom "$w")
  on "$m" xdotool mousemove 0 0
  on "$m" xdotool mousemove --sync $((x + $2)) $((y + $3)) click 1
}

# m_type M WORD: a click into the memo, then WORD and Return at its end.
m_type() {
  m_click "$1" 60 60 || return 1
  on "$1" xdotool key --clearmodifiers ctrl+End
  on "$1" xdotool type --delay 20 "$2"
  on "$1" xdotool key --clearmodifiers Return
}

# m_keys M KEYS...: keys pressed in M's memo window, after a click into it.
m_keys() { local m=$1; shift; m_click "$m" 60 60 && on "$m" xdotool key --clearmodifiers "$@"; }
m_typed() { on "$1" xdotool type --delay 20 "$2"; }

# m_text M: the text M's window shows, to its last byte: select all and copy (nothing is
# edited). The clipboard first holds a token of the test's own, and the text is the first
# read of the clipboard that is neither the token nor empty, so that what is read is the
# memo's fresh copy (a memo is never empty here).
m_text() {
  local m=$1 token=velmora-e2e-$RANDOM$RANDOM out n=0
  m_click "$m" 60 60 || return 1
  printf '%s' "$token" | on "$m" xclip -selection clipboard -i >/dev/null 2>&1
  on "$m" xdotool key --clearmodifiers ctrl+a ctrl+c
  while ((n++ < 100)); do
    if out=$(on "$m" timeout 5 xclip -o -selection clipboard && printf x) &&
      out=${out%x} && [ -n "$out" ] && [ "$out" != "$token" ]; then
      on "$m" xdotool key --clearmodifiers ctrl+End
      printf '%s' "$out"
      return 0
    fi
    sleep 0.1
  done
  on "$m" xdotool key --clearmodifiers ctrl+End
  echo "the memo of $m copied nothing" >&2
  return 1
}
m_shows() { m_text "$1" | grep -q -- "$2"; }

# m_text_settled M FILE: M's window text into FILE once two reads in a row agree (a merge
# that is still landing would make them differ).
m_text_settled() {
  local n=0 previous= now
  while ((n++ < 20)); do
    now=$(m_text "$1" && printf x) || { sleep 0.5; continue; }
    now=${now%x}
    [ "$n" -gt 1 ] && [ "$now" = "$previous" ] && { printf '%s' "$now" >"$2"; return 0; }
    previous=$now
  done
  printf '%s' "$previous" >"$2"
  echo "the window of $1 kept changing" >&2
  return 1
}

# m_geom M: "X Y W H" of M's memo window.
m_geom() { local w; w=$(m_win "$1") && [ -n "$w" ] && on "$1" win_geom "$w"; }

# --- The settings dialog: opened with the memo's 設定 button, its number fields typed into.
DIALOG_TITLE='【 設定パネル 】'
dialog_win() { on "$1" window_of_pid "${M_PID[$1]}" "$DIALOG_TITLE"; }
dialog_click() {
  local m=$1 d x y
  d=$(dialog_win "$m") && [ -n "$d" ] || return 1
  read -r x y _ < <(on "$m" win_geom "$d")
  on "$m" xdotool mousemove 0 0
  on "$m" xdotool mousemove --sync $((x + $2)) $((y + $3)) click 1
}
# m_settings_place M TOP LEFT: the window's place set in the dialog, then OK.
m_settings_place() {
  local m=$1 w h
  read -r _ _ w h < <(m_geom "$m")
  m_click "$m" $((w - 108)) $((h - 33)) && wait_for 10 capture _ dialog_win "$m" || return 1
  dialog_field "$m" 70 35 "$2" && dialog_field "$m" 70 58 "$3" && dialog_click "$m" 272 228 &&
    wait_for 10 eval "! dialog_win $m"
}
dialog_field() {
  dialog_click "$1" "$2" "$3" || return 1
  on "$1" xdotool key --clearmodifiers End BackSpace BackSpace BackSpace BackSpace
  on "$1" xdotool type --delay 40 "$4"
}

# --- What the user saw: a ledger of the words typed.
# ledger_type M WORD: types WORD (a letter and two digits) on M, reads M's window at once and
# notes whether WORD is in it, on a line of its own or glued to another; every word noted as
# seen must end up on every machine.
# A window that could not be read is noted as unread (and counts as not seen), a word that
# could not be typed (no window to click) as untyped.
ledger_type() {
  local m=$1 word=$2 text state=unread
  if ! m_type "$m" "$word"; then
    state=untyped
  elif text=$(m_text "$m" && printf x); then
    text=${text%x}
    state=unseen
    grep -oE '[a-z][0-9]{2}' <<<"$text" | grep -qx -- "$word" && state=seen
  fi
  printf '%s %s %s %s\n' "$EPOCHREALTIME" "$m" "$word" "$state" >>"$E2E_WORK/ledger-$m.txt"
  mkdir -p "$E2E_WORK/reads-$m"
  printf '%s' "$text" >"$E2E_WORK/reads-$m/$word.txt"
}

# notices M [SINCE]: M's notices (a line each: the time it came, then the line), from the
# epoch time SINCE on.
notices() { awk -v since="${2:-0}" '$1 >= since && $2 == "velmora:" && $3 == "notice:"' "$(memo_log "$1")"; }
notice_count() { notices "$@" | wc -l; }

# conflict_leftovers: conflict copies and moved-aside copies in any folder, one a line.
# Syncthing's own temporary files of a pull it gave up (.syncthing.*.tmp) are not the memo's.
conflict_leftovers() {
  local m
  for m in "${SYNC_MACHINES[@]}"; do
    find "$(memo_dir "$m")" -maxdepth 1 \( -name '*.merged' -o -name '*sync-conflict*' \) \
      ! -name '.syncthing.*.tmp' -printf "$m: %f\n"
  done
}
# leftover_summary: per machine, how many of each kind are left.
leftover_summary() {
  local m d
  for m in "${SYNC_MACHINES[@]}"; do
    d=$(memo_dir "$m")
    printf '  %s: %d *.merged, %d conflict copies, %d Syncthing temporary files\n' "$m" \
      "$(find "$d" -maxdepth 1 -name '*.merged' ! -name '.syncthing.*' | wc -l)" \
      "$(find "$d" -maxdepth 1 -name '*sync-conflict*' ! -name '*.merged' ! -name '.syncthing.*' | wc -l)" \
      "$(find "$d" -maxdepth 1 -name '.syncthing.*.tmp' | wc -l)"
  done
}
no_conflict_leftovers() { [ -z "$(conflict_leftovers)" ]; }

# same_file NAME: NAME has the same bytes in every folder.
same_file() {
  local m first
  first=$(sha1sum <"$(memo_dir "${SYNC_MACHINES[0]}")/$1")
  for m in "${SYNC_MACHINES[@]:1}"; do [ "$(sha1sum <"$(memo_dir "$m")/$1")" = "$first" ] || return 1; done
}

# show_text FILE: FILE as one quoted line (CP932 or UTF-8), CR and LF visible.
show_text() {
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read()
try: t = d.decode("utf-8")
except UnicodeDecodeError: t = d.decode("cp932", "replace")
print(repr(t))' "$1"
}

# sync_evidence LABEL: for each machine a screenshot, its folder's listing and files, its log
# and what its window shows, into E2E_OUT/sync-evidence/<test>-LABEL/.
sync_evidence() {
  local out=$E2E_OUT/sync-evidence/$SYNC_TEST-$1 m f
  rm -rf "$out"
  mkdir -p "$out"
  for m in "${SYNC_MACHINES[@]}"; do
    on "$m" import -window root "$out/$m-screen.png" 2>/dev/null
    ls -la --time-style=+%T.%N "$(memo_dir "$m")" >"$out/$m-folder.txt"
    for f in "$(memo_dir "$m")"/*; do
      case $(basename "$f") in velmora) ;; *) [ -f "$f" ] && cp -p "$f" "$out/$m-$(basename "$f")" ;; esac
    done
    cp "$(memo_log "$m")" "$out/$m-velmora.log" 2>/dev/null
    [ -n "${M_PID[$m]:-}" ] && m_text "$m" >"$out/$m-window.txt" 2>&1
    [ -d "$E2E_WORK/reads-$m" ] && cp -r "$E2E_WORK/reads-$m" "$out/"
    cp "$E2E_WORK/ledger-$m.txt" "$out/" 2>/dev/null
  done
  cp "$E2E_WORK"/*.json "$out/" 2>/dev/null
  echo "evidence: $out"
}

# sync_failed_since N: the test has more failed checks than N; then keeps the evidence as
# LABEL.
evidence_if_failed() { ((E2E_FAILED > $1)) && sync_evidence "$2"; return 0; }

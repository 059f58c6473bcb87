# Two machines on one host for the end-to-end tests: side a and side b, each with a Syncthing
# that shares its memo folder with the other's over loopback only (no discovery, relays, NAT
# traversal or usage reports), and each memo on a virtual desktop of its own. Sourced after
# lib.sh, whose `check` and `e2e_end` it uses:
#   sync_begin B_SIZE            both Syncthings connected and in sync, both desktops started
#   sync_settle                  waits until both folders hold the same files, idle
#   side_memo_start S, side_memo_exit S, side_type S TEXT, side_text S   drive side S's memo
set -u
SYNC_FOLDER=memo
declare -A ST_GUI=([a]=127.0.0.1:28484 [b]=127.0.0.1:28485)
declare -A ST_PORT=([a]=22201 [b]=22202)
declare -A ST_KEY ST_ID SIDE_DISPLAY SIDE_PID
SYNC_PIDS=()

memo_dir() { echo "$E2E_WORK/$1/memo"; }
other() { [ "$1" = a ] && echo b || echo a; }

sync_cleanup() {
  local i
  for ((i = ${#SYNC_PIDS[@]} - 1; i >= 0; i--)); do kill "${SYNC_PIDS[i]}" 2>/dev/null; done
  for ((i = ${#SYNC_PIDS[@]} - 1; i >= 0; i--)); do wait "${SYNC_PIDS[i]}" 2>/dev/null; done
}

st_api() {
  local s=$1 method=$2 path=$3
  shift 3
  curl -sf -X "$method" -H "X-API-Key: ${ST_KEY[$s]}" "http://${ST_GUI[$s]}$path" "$@"
}

# st_setup S: keys and a configuration that listens and talks on 127.0.0.1 only, written
# before the first start so that nothing ever goes beyond loopback.
st_setup() {
  local s=$1 home=$E2E_WORK/st/$1
  mkdir -p "$home"
  syncthing generate --home="$home" --no-default-folder --skip-port-probing >"$home/generate.log" 2>&1 || return 1
  python3 - "$home/config.xml" "${ST_GUI[$s]}" "${ST_PORT[$s]}" <<'PY'
import sys, xml.etree.ElementTree as ET
path, gui, port = sys.argv[1:]
tree = ET.parse(path)
root = tree.getroot()
root.find('gui/address').text = gui
options = root.find('options')
for key, value in {'listenAddress': f'tcp://127.0.0.1:{port}', 'globalAnnounceEnabled': 'false',
                   'localAnnounceEnabled': 'false', 'relaysEnabled': 'false', 'natEnabled': 'false',
                   'urAccepted': '-1', 'crashReportingEnabled': 'false', 'autoUpgradeIntervalH': '0',
                   'startBrowser': 'false', 'announceLANAddresses': 'false',
                   'stunKeepaliveStartS': '0'}.items():
    options.find(key).text = value
tree.write(path)
PY
  ST_KEY[$s]=$(sed -n 's:.*<apikey>\(.*\)</apikey>.*:\1:p' "$home/config.xml")
  STNORESTART=1 STNOUPGRADE=1 setsid syncthing serve --home="$home" --no-browser --no-restart \
    --no-upgrade >"$home/serve.log" 2>&1 &
  SYNC_PIDS+=($!)
  wait_for 30 st_api "$s" GET /rest/system/ping || { echo "syncthing $s did not answer" >&2; return 1; }
  ST_ID[$s]=$(st_api "$s" GET /rest/system/status | jq -r .myID)
}

# st_share S: the other side as a device at its loopback address, and the memo folder shared
# with it (rescans every 5 s, file watching on).
st_share() {
  local s=$1 o
  o=$(other "$1")
  st_api "$s" POST /rest/config/devices -d "{\"deviceID\":\"${ST_ID[$o]}\",\"name\":\"$o\",
    \"addresses\":[\"tcp://127.0.0.1:${ST_PORT[$o]}\"]}" &&
  st_api "$s" PUT /rest/config/folders/$SYNC_FOLDER -d "{\"id\":\"$SYNC_FOLDER\",\"label\":\"memo\",
    \"path\":\"$(memo_dir "$s")\",\"type\":\"sendreceive\",\"rescanIntervalS\":5,
    \"fsWatcherEnabled\":true,\"fsWatcherDelayS\":1,
    \"devices\":[{\"deviceID\":\"${ST_ID[$s]}\"},{\"deviceID\":\"${ST_ID[$o]}\"}]}"
}

st_connected() {
  st_api a GET /rest/system/connections | jq -e ".connections[\"${ST_ID[b]}\"].connected" &&
    st_api b GET /rest/system/connections | jq -e ".connections[\"${ST_ID[a]}\"].connected"
}

# folder_digest S: the folder's files and their hashes, the program itself and Syncthing's own
# files left out.
folder_digest() {
  (cd "$(memo_dir "$1")" && find . -type f ! -path './.stfolder*' ! -name velmora \
    ! -name '.syncthing.*.tmp' ! -name stderr.log -printf '%P\n' | sort |
    while read -r f; do printf '%s %s\n' "$f" "$(sha1sum <"$f" | cut -c1-12)"; done)
}

in_sync() {
  local s o
  for s in a b; do
    o=$(other "$s")
    st_api "$s" GET "/rest/db/status?folder=$SYNC_FOLDER" |
      jq -e '.state == "idle" and .needTotalItems == 0' || return 1
    st_api "$s" GET "/rest/db/completion?folder=$SYNC_FOLDER&device=${ST_ID[$o]}" |
      jq -e '.completion == 100' || return 1
  done
  [ "$(folder_digest a)" = "$(folder_digest b)" ]
}

# sync_settle [SECONDS]: in sync for six looks in a row, a second apart (longer than
# Syncthing's watch delay and the memo's autosave tick).
sync_settle() {
  local n=0 ok=0
  while ((n++ < ${1:-90})); do
    if in_sync >/dev/null 2>&1; then ((++ok >= 6)) && return 0; else ok=0; fi
    sleep 1
  done
  echo "the folders did not settle" >&2
  return 1
}

# sync_begin B_SIZE: both folders seeded on a (the memo folder holds the program too, as a
# portable install), both Syncthings connected and in sync, a desktop per side.
sync_begin() {
  mkdir -p "$(memo_dir a)/.stfolder" "$(memo_dir b)/.stfolder"
  cp -p "$VELMORA_BIN" "$(memo_dir a)/velmora"
  cp -p "$VELMORA_BIN" "$(memo_dir b)/velmora"
  st_setup a && st_setup b && st_share a >/dev/null && st_share b >/dev/null || return 1
  wait_for 60 st_connected || { echo "the Syncthings did not connect" >&2; return 1; }
  sync_settle 120 || return 1
  desktop_start "$E2E_WORK/desk-a" 1024x768 && desktop_start_wm "$E2E_WORK/desk-a" || return 1
  SIDE_DISPLAY[a]=$DISPLAY
  desktop_start "$E2E_WORK/desk-b" "$1" && desktop_start_wm "$E2E_WORK/desk-b" || return 1
  SIDE_DISPLAY[b]=$DISPLAY
}

on() { local s=$1; shift; DISPLAY=${SIDE_DISPLAY[$s]} "$@"; }

side_win() { on "$1" xdotool search --onlyvisible --name '^Zendory$' 2>/dev/null | head -n1; }

side_memo_start() {
  local s=$1
  mkdir -p "$E2E_WORK/state-$s" "$E2E_WORK/run-$s"
  chmod 700 "$E2E_WORK/run-$s"
  (cd "$E2E_WORK" && exec env -u DBUS_SESSION_BUS_ADDRESS DISPLAY="${SIDE_DISPLAY[$s]}" \
    QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$E2E_WORK/run-$s" \
    XDG_STATE_HOME="$E2E_WORK/state-$s" setsid "$(memo_dir "$s")/velmora" \
    >>"$E2E_WORK/stderr-$s.log" 2>&1) &
  SIDE_PID[$s]=$!
  SYNC_PIDS+=($!)
  wait_for 20 capture _ side_win "$s"
}

side_click() {
  local s=$1 w x y
  w=$(side_win "$s")
  read -r x y _ < <(on "$s" win_geom "$w")
  on "$s" xdotool mousemove 0 0
  on "$s" xdotool mousemove --sync $((x + $2)) $((y + $3)) click 1
}

# side_type S TEXT: a click into the memo, then TEXT and Return at its end.
side_type() {
  side_click "$1" 60 60
  on "$1" xdotool key --clearmodifiers ctrl+End
  on "$1" xdotool type --delay 20 "$2"
  on "$1" xdotool key --clearmodifiers Return
}

# side_text S: the text the window shows (select all and copy; nothing is edited).
side_text() {
  side_click "$1" 60 60
  on "$1" xdotool key --clearmodifiers ctrl+a ctrl+c
  sleep 0.3
  on "$1" timeout 5 xclip -o -selection clipboard
  on "$1" xdotool key --clearmodifiers ctrl+End
}
side_shows() { side_text "$1" | grep -q -- "$2"; }

# side_memo_exit S: an orderly end (SIGTERM runs the exit save, as the exit button does).
side_memo_exit() {
  kill -TERM "${SIDE_PID[$1]}"
  wait_for 15 eval '! kill -0 '"${SIDE_PID[$1]}"
  wait "${SIDE_PID[$1]}" 2>/dev/null
}

#!/usr/bin/env bash
# The folders ./run makes, in a scratch home: each folder's menu entry (valid, naming its
# program, a name of its own), the icons, autostart, uninstalling one folder of two, the entry
# an earlier ./run left, and --purge, which refuses any folder that holds more than Velmora.
# Also ./run's own command line. No display is needed: no memo runs here.
set -u
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-desktop.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME= XDG_CONFIG_HOME=
mkdir -p "$HOME"
apps=$HOME/.local/share/applications
autostart=$HOME/.config/autostart
icon=$HOME/.local/share/icons/hicolor/48x48/apps/velmora.png
passed=0 failed=0
check() {
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok - $what"
  else failed=$((failed + 1)); echo "FAILED - $what"; fi
}
source "$source_dir/scripts/integration.sh"
# run_script ARGS...: ./run in the scratch home, its output in $out and $err, its status in $status.
run_script() {
  "$source_dir/run" "$@" </dev/null >"$scratch/out" 2>"$scratch/err"
  status=$?
}
# install_folder FOLDER: the program and its entries, as ./run installs them.
install_folder() {
  install_program "$build/app/velmora" "$1" && install_entries "$1"
}

# --- One folder, with a blank and a quote in its name.
folder="$scratch/my \"memo\""
install_folder "$folder"
id=$(entry_id "$folder")
check "the program is installed into its folder" test -x "$folder/velmora"
check "the folder's menu entry is a valid desktop entry" desktop-file-validate "$apps/$id.desktop"
check "the menu entry starts the folder's program, quoted" \
  grep -qxF "Exec=\"$scratch/my \\\\\"memo\\\\\"/velmora\"" "$apps/$id.desktop"
check "the menu entry is named after the folder" grep -qxF "Name=Velmora (my \"memo\")" "$apps/$id.desktop"
check "the application icon is in the user's icon theme" test -f "$icon"
install_program "$build/app/velmora" "$folder"
check "an unchanged program is left in place" test "$PROGRAM_CHANGED" = 0

# --- ./run's default folder keeps the plain name and id.
install_folder "$default_folder"
check "the default folder's entry is velmora.desktop, named Velmora" \
  grep -qxF "Name=Velmora" "$apps/velmora.desktop"

# --- Two folders: autostart for both, uninstall one, the other stays whole.
VELMORA_DIR=$folder run_script --autostart on
VELMORA_DIR=$default_folder run_script --autostart on
check "each folder has its own valid autostart entry, with a start delay" \
  eval 'desktop-file-validate "$autostart/$id.desktop" && desktop-file-validate "$autostart/velmora.desktop" &&
        grep -q "^X-GNOME-Autostart-Delay=" "$autostart/$id.desktop"'
VELMORA_DIR=$default_folder run_script --uninstall
check "uninstalling one folder removes its program and both its entries" \
  eval 'test ! -e "$default_folder/velmora" && test ! -e "$apps/velmora.desktop" && test ! -e "$autostart/velmora.desktop"'
check "... and leaves the other folder's program, entries and the icons" \
  eval 'test -x "$folder/velmora" && test -f "$apps/$id.desktop" && test -f "$autostart/$id.desktop" && test -f "$icon"'
VELMORA_DIR=$folder run_script --autostart off
check "autostart off removes the folder's autostart entry" test ! -e "$autostart/$id.desktop"

# --- The single entry of an earlier ./run, for a folder other than the default, moves to the
# folder's own id, started at login as before.
old=$scratch/old
install_program "$build/app/velmora" "$old"
printf '[Desktop Entry]\nType=Application\nName=Velmora\nExec="%s/velmora"\n' "$old" >"$apps/velmora.desktop"
cp "$apps/velmora.desktop" "$autostart/velmora.desktop"
install_entries "$old"
check "an earlier ./run's entry for the folder gives way to the folder's own, autostart kept" \
  eval 'test ! -e "$apps/velmora.desktop" && test ! -e "$autostart/velmora.desktop" &&
        test -f "$apps/$(entry_id "$old").desktop" && test -f "$autostart/$(entry_id "$old").desktop"'
VELMORA_DIR=$old run_script --uninstall --purge

# --- --purge removes Velmora's own files only.
echo "a memo" >"$folder/memo.txt"
VELMORA_DIR=$folder run_script --uninstall
check "uninstall keeps the memo" eval 'test -f "$folder/memo.txt" && test ! -e "$folder/velmora"'
install_folder "$folder"
mkdir "$folder/taxes" && echo "2025" >"$folder/taxes/2025.txt" && echo "thesis" >"$folder/thesis.odt"
ls -lR "$folder" >"$scratch/before"
VELMORA_DIR=$folder run_script --uninstall --purge
check "--purge refuses a folder holding other files, names them, exits 1" \
  eval '((status == 1)) && grep -q "thesis.odt" "$scratch/err" && grep -q "taxes" "$scratch/err"'
check "... and leaves everything in it, the program and entries too" \
  eval 'ls -lR "$folder" | cmp -s - "$scratch/before" && test -f "$apps/$id.desktop"'
rm -r "$folder/taxes" "$folder/thesis.odt"
# A memo that ran leaves the lock it held on its folder, and its older versions on this
# machine: those are Velmora's own too.
: >"$folder/.velmora.lock"
state=$(memo_state_dir "$folder")
mkdir -p "$state" && echo "an older version" >"$state/memo-20270101-000000.txt"
VELMORA_DIR=$folder run_script --uninstall --purge
check "--purge of Velmora's own folder removes it, entries and icons with it" \
  eval '((status == 0)) && test ! -e "$folder" && test ! -e "$apps/$id.desktop" && test ! -e "$icon"'
check "... the memo's older versions, and the icon folders it left empty" \
  eval 'test ! -e "$state" && test ! -e "$HOME/.local/state/velmora" && test ! -e "$HOME/.local/share/icons"'

echo "notes" >"$HOME/notes.txt"
cp "$build/app/velmora" "$HOME/velmora"
VELMORA_DIR=$HOME run_script --uninstall --purge
check "--purge refuses the home folder, which keeps its files" \
  eval '((status == 1)) && grep -q "home folder" "$scratch/err" && test -f "$HOME/notes.txt" && test -f "$HOME/velmora"'

# --- A running memo found by an ordinary user, under ./run's shell options (set -euo
# pipefail): the fd folders of other users' processes cannot be read there. A socket of the
# memo's name stands in for the memo; the user sees its files in a folder it may enter.
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  open=$(mktemp -d "${TMPDIR:-/tmp}/velmora-user.XXXXXX")
  chmod 755 "$open" && mkdir -p "$open/scripts" "$open/memo" && cp "$source_dir/scripts/integration.sh" "$open/scripts/"
  name=$(runuser -u nobody -- bash -c 'printf "velmora-%s-%s" "$(id -u)" \
    "$(printf "%s" "$(stat -L -c "dev %d ino %i" "$1")" | sha256sum | cut -c1-32)"' _ "$open/memo")
  runuser -u nobody -- python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind("\0" + sys.argv[1])
s.listen()
print("ready", flush=True)
time.sleep(60)' "$name" >"$open/ready" &
  holder=$!
  for _ in $(seq 100); do grep -q ready "$open/ready" 2>/dev/null && break; sleep 0.1; done
  found=$(HOME=$open runuser -u nobody -- env HOME="$open" bash -c \
    'set -euo pipefail; source "$1/scripts/integration.sh"; memo_pids "$1/memo"; echo "status $?"' _ "$open" 2>&1)
  check "an ordinary user finds the running memo under ./run's shell options" \
    eval 'grep -qx "status 0" <<<"$found" && grep -qx "$(pgrep -P "$holder" python3 || echo "$holder")" <<<"$found"'
  kill "$holder" 2>/dev/null; pkill -u nobody -f "velmora-" 2>/dev/null
  wait "$holder" 2>/dev/null
  rm -rf "$open"
fi

# --- ./run's command line.
# ARGS | status | stream that holds the usage
while IFS='|' read -r args expected stream; do
  read -ra argv <<<"$args"
  run_script "${argv[@]}"
  check "./run $args: exit $expected, usage on std$stream" \
    eval '((status == expected)) && grep -q "^Usage: ./run" "$scratch/$stream"'
done <<'EOF'
--help|0|out
--autostart on extra|2|err
--autostart|2|err
--autostart maybe|2|err
--uninstall --everything|2|err
--bogus|2|err
EOF

echo "$passed passed, $failed failed"
((failed == 0))

#!/usr/bin/env bash
# The program's command line, which needs no display: --help (-h) and --version on stdout, any
# other argument ignored with a line that names it, and a desktop that cannot be reached said in
# one line of its own.
set -u
program=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-cli.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# A portable program, as ./run installs it: its folder holds the memo.
mkdir "$scratch/memo"
cp "$program" "$scratch/memo/velmora"
passed=0 failed=0
check() {
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok - $what"
  else failed=$((failed + 1)); echo "FAILED - $what"; fi
}
# velmora ARGS...: runs it without a desktop; $out, $err and $status hold what it did.
velmora() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM \
    "$scratch/memo/velmora" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
  status=$?
}

for option in --help -h "--help extra"; do
  read -ra argv <<<"$option"
  velmora "${argv[@]}"
  check "$option: usage and the memo's folder on stdout, in lines of 80 columns at most, exit 0" \
    eval '((status == 0)) && grep -q "^Usage: velmora" "$scratch/out" &&
          grep -qxF "  $scratch/memo/" "$scratch/out" && test ! -s "$scratch/err" &&
          ! grep -v -xF "  $scratch/memo/" "$scratch/out" | grep -q ".\{81\}"'
done
velmora --version
check "--version: the version on stdout, exit 0" \
  eval '((status == 0)) && grep -qx "velmora [0-9.]*" "$scratch/out"'
check "neither made a memo file" test ! -e "$scratch/memo/setting.ini"

# A file manager's "open with" passes the file: the memo says what it ignored and goes on to
# start (here it then finds no desktop). A session manager's -session ID is Qt's, not ignored.
# ARGS | the ignored ones
while IFS='|' read -r args ignored; do
  read -ra argv <<<"$args"
  velmora "${argv[@]}"
  check "'$args': '$ignored' ignored in one line, then the start goes on" \
    eval '((status == 1)) && test ! -s "$scratch/out" &&
          grep -qxF "velmora: the memo reads no arguments; ignored: $ignored" "$scratch/err" &&
          grep -q "^velmora: no display" "$scratch/err"'
done <<'EOF1'
memo.txt|memo.txt
--bogus -x|--bogus -x
-session 1234abcd notes.txt|notes.txt
-session|-session
EOF1
velmora -session 1234abcd
check "-session ID alone is nothing to ignore" eval '! grep -q "ignored" "$scratch/err"'

# DISPLAY | WAYLAND_DISPLAY | the one line
while IFS='|' read -r display wayland message; do
  env -u WAYLAND_SOCKET -u QT_QPA_PLATFORM DISPLAY="$display" WAYLAND_DISPLAY="$wayland" \
    XDG_RUNTIME_DIR="$scratch" "$scratch/memo/velmora" >"$scratch/out" 2>"$scratch/err" </dev/null
  status=$?
  check "DISPLAY='$display' WAYLAND_DISPLAY='$wayland': one line of ours, exit 1" \
    eval '((status == 1)) && test "$(cat "$scratch/err")" = "velmora: $message"'
done <<'EOF2'
:5999||cannot open the display :5999 (is the desktop running?)
|wayland-9|cannot connect to the Wayland display wayland-9 (is the desktop running?)
||no display: neither DISPLAY nor WAYLAND_DISPLAY is set (is the desktop running?)
EOF2
check "... and no memo file was made" test ! -e "$scratch/memo/setting.ini"

echo "$passed passed, $failed failed"
((failed == 0))

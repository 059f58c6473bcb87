#!/usr/bin/env bash
# The installation as ./run makes it, into a scratch home: the menu entry (valid, naming the
# installed program), the icons, autostart on and off, and uninstalling with and without the
# memo's files.
set -u
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-desktop.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME= XDG_CONFIG_HOME=
prefix="$scratch/my memo"
passed=0 failed=0
check() {
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok - $what"
  else failed=$((failed + 1)); echo "FAILED - $what"; fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null
source "$source_dir/scripts/integration.sh"
check "the program is installed into its folder" test -x "$prefix/velmora"
check "the menu entry is a valid desktop entry" desktop-file-validate "$menu_entry"
check "the menu entry starts the installed program, quoted" \
  grep -qxF "Exec=\"$prefix/velmora\"" "$menu_entry"
check "the application icon is in the user's icon theme" \
  test -f "$HOME/.local/share/icons/hicolor/48x48/apps/velmora.png"

autostart_on >/dev/null
check "autostart on writes a valid entry with a start delay" \
  eval 'desktop-file-validate "$autostart_entry" && grep -q "^X-GNOME-Autostart-Delay=" "$autostart_entry"'
autostart_off >/dev/null
check "autostart off removes it" test ! -e "$autostart_entry"

autostart_on >/dev/null
echo "a memo" >"$prefix/memo.txt"
uninstall "$prefix" >/dev/null
check "uninstall removes the program and both entries" \
  eval 'test ! -e "$prefix/velmora" && test ! -e "$menu_entry" && test ! -e "$autostart_entry"'
check "... and keeps the memo" test -f "$prefix/memo.txt"
uninstall "$prefix" --purge >/dev/null
check "uninstall --purge removes the memo's folder too" test ! -e "$prefix"

echo "$passed passed, $failed failed"
((failed == 0))

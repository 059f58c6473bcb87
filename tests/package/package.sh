#!/usr/bin/env bash
# The Debian package, built the Debian way (dpkg-buildpackage) from a scratch copy of the tree:
# lintian finds no error, its AppStream file is valid, it puts everything in its place; apt
# installs it as the README says, its program keeps the memo in the user's data folder (made
# private), not beside itself, and apt removes it again, leaving the memo. Where apt may not
# install it (no root or password-less sudo, or a velmora package of the machine's own, which
# the test leaves alone), the program runs from /usr/bin of a scratch root instead.
source "$(dirname "$0")/../e2e/lib.sh"
source_dir=$(cd "$E2E_DIR/../.." && pwd)
work=$E2E_WORK

# --- Build.
mkdir "$work/src"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./.cache -cf - . |
  tar -C "$work/src" -xf -
if ! (cd "$work/src" && DEB_BUILD_OPTIONS=parallel=2 dpkg-buildpackage -b -uc -us) \
    >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log"
  check "dpkg-buildpackage builds the package" false
  e2e_end
  exit 1
fi
deb=$(ls "$work"/velmora_*.deb)
check "dpkg-buildpackage builds the package" test -f "$deb"

# --- What Debian's tools say.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
echo "lintian: $(grep -c '^E:' "$work/lintian.log") errors, $(grep -c '^W:' "$work/lintian.log") warnings"
cat "$work/lintian.log"
check "lintian finds no error" test "$lintian_status" = 0
check "the package needs a Japanese font and Qt's platform plugins" \
  eval 'dpkg-deb -f "$deb" Depends | grep -q "fonts-ipafont-gothic | fonts-noto-cjk" &&
        dpkg-deb -f "$deb" Depends | grep -q "qt6-qpa-plugins"'

root=$work/root
dpkg -x "$deb" "$root"
share=$root/usr/share
check "the program is in /usr/bin" test -x "$root/usr/bin/velmora"
check "the menu entry is valid and starts velmora" \
  eval 'desktop-file-validate "$share/applications/velmora.desktop" &&
        grep -qx "Exec=velmora" "$share/applications/velmora.desktop"'
check "the icons are in the hicolor theme" \
  eval 'test -f "$share/icons/hicolor/48x48/apps/velmora.png" && test -f "$share/icons/hicolor/scalable/apps/velmora.svg"'
check "the manual page velmora(1) is there" test -f "$share/man/man1/velmora.1.gz"
metainfo=$share/metainfo/org.velmora.velmora.metainfo.xml
appstreamcli validate --no-net "$metainfo"
check "appstreamcli validates the metainfo file" appstreamcli validate --no-net "$metainfo"
check "the package carries its licence: MIT, The Velmora developers, here and in the metainfo" \
  eval 'grep -q "^License: Expat" "$share/doc/velmora/copyright" &&
        grep -q "^Copyright: .*The Velmora developers" "$share/doc/velmora/copyright" &&
        grep -q "<project_license>MIT</project_license>" "$metainfo"'
check "... and recommends Qt's translations" \
  eval 'dpkg-deb -f "$deb" Recommends | grep -q "qt6-translations-l10n"'
check "nothing but the program, /usr/share and the package's documentation is installed" \
  eval 'test "$(cd "$root" && find . -mindepth 2 -maxdepth 2 | sort | tr "\n" " ")" = "./usr/bin ./usr/share "'

# --- Installed with apt.
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo -n)
installed_by_test=0
package_installed() { dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q 'install ok installed'; }
remove_package() {
  ((installed_by_test)) && DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get purge -y -qq velmora
  installed_by_test=0
}
trap 'remove_package >/dev/null 2>&1; e2e_cleanup' EXIT
program=$root/usr/bin/velmora
if package_installed; then
  echo "# skipped: apt install (this machine has a velmora package of its own)"
elif ! "${as_root[@]}" true 2>/dev/null; then
  echo "# skipped: apt install (it needs root, or sudo without a password)"
else
  installed_by_test=1
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
    "$deb" >"$work/apt.log" 2>&1
  package_installed || tail -n 20 "$work/apt.log"
  check "apt installs the package" package_installed
  check "... putting velmora on the PATH" test "$(command -v velmora)" = /usr/bin/velmora
  check "... and its entry into the menu" test -f /usr/share/applications/velmora.desktop
  program=/usr/bin/velmora
fi

# --- The installed program, for a user with a scratch home.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME"
memo=$XDG_DATA_HOME/velmora
check "--help names the user's data folder" \
  eval '"$program" --help | grep -qxF "  $memo/"'

e2e_begin
(cd "$work" && exec env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
  setsid "$program" >"$work/velmora.log" 2>&1) &
MEMO_PID=$!
if wait_for 20 capture MEMO_WIN window_of_pid "$MEMO_PID" Zendory; then
  e2e_click_widget "$MEMO_WIN" 60 60
  e2e_type "kept in the data folder"
  # Shown, and in the memo before SIGTERM, which comes by another way than the keys.
  e2e_input_handled
  e2e_screenshot package-memo
fi
check "the packaged program shows its memo" test -n "$MEMO_WIN"
kill -TERM "$MEMO_PID"
check "SIGTERM ends it" e2e_memo_wait_exit 10
check "its memo is in \$XDG_DATA_HOME/velmora" grep -q "kept in the data folder" "$memo/memo.txt"
check "... with its settings, in a folder made with mode 0700" \
  eval 'test -f "$memo/setting.ini" && test "$(stat -c %a "$memo")" = 700'
check "nothing was written beside the program" \
  eval '! ls "$(dirname "$program")" | grep -qxE "memo.txt|backup.txt|setting.ini"'

if ((installed_by_test)); then
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y -q velmora >>"$work/apt.log" 2>&1
  check "apt removes the package" eval '! package_installed && test ! -e /usr/bin/velmora'
  check "... and the user's memo stays" grep -q "kept in the data folder" "$memo/memo.txt"
  remove_package >/dev/null 2>&1
fi
e2e_end

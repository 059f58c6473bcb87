# Debian packages the project needs, and the function that installs the missing ones.
# Sourced by ./run and ./test.

VELMORA_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libxcb1-dev)
# A virtual desktop with a window manager and a tray host, and the tools that drive it.
# dbus-launch (dbus-x11), which an X session without a session bus has, shows that the memo
# launches no bus for the display there.
VELMORA_DESKTOP_PACKAGES=(xvfb icewm xdotool x11-utils x11-xserver-utils imagemagick
                          fonts-ipafont-gothic dbus-x11)
# What the memo uses at run time: Qt's own translations (its standard menus in the user's
# language), and Qt's Wayland platform for a Wayland session without Xwayland (where Qt would
# otherwise abort at start).
VELMORA_RUNTIME_PACKAGES=(qt6-translations-l10n qt6-wayland)
# A Wayland session with a StatusNotifierItem panel and a virtual keyboard
# (tests/e2e/wayland.sh), GNOME's and KDE's compositors (tests/e2e/mutter.sh, kwin.sh), and
# GNOME Shell with the AppIndicator extension (tests/e2e/gnome.sh).
VELMORA_WAYLAND_PACKAGES=(sway waybar xwayland grim wtype dbus python3-dbus libwayland-dev
                          wayland-protocols mutter gnome-shell
                          gnome-shell-extension-appindicator libglib2.0-bin kwin-wayland)
# Typing Japanese through an input method (tests/e2e/ime.sh).
VELMORA_IME_PACKAGES=(fcitx5 fcitx5-mozc fcitx5-frontend-qt6 mozc-server mozc-data ibus ibus-mozc)
# Two machines on one host: the memo folder shared by two Syncthing instances (tests/e2e/sync.sh).
VELMORA_SYNC_PACKAGES=(syncthing curl jq xclip)
# A screen reader's view (tests/e2e/accessibility.sh): the AT-SPI bus launcher and registry,
# and pyatspi to read the tree and its events as a screen reader does.
VELMORA_A11Y_PACKAGES=(at-spi2-core python3-pyatspi)
# Checks of what the tests produce.
VELMORA_CHECK_PACKAGES=(desktop-file-utils)
# Building the Debian package and checking it (tests/package).
VELMORA_PACKAGE_PACKAGES=(build-essential debhelper dpkg-dev fakeroot lintian appstream)
# The reliability suite: clang with libFuzzer and its sanitizer runtimes (fuzz/), the
# session-management library of the test session manager (tests/reliability/sessionend.cpp),
# and exFAT through FUSE for a memo folder on a USB stick (tests/reliability/usbstick.sh).
VELMORA_RELIABILITY_PACKAGES=(clang libclang-rt-14-dev libsm-dev exfat-fuse exfatprogs)

# japanese_font_missing: no font with Japanese glyphs is installed (captions would be boxes).
japanese_font_missing() { ! fc-list :lang=ja family 2>/dev/null | grep -q .; }

# ensure_packages PACKAGE...: installs, in one apt call, those that are not installed yet.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

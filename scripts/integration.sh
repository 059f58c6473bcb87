# The user's desktop entries for Velmora: autostart and uninstall. Sourced by ./run.
# The menu entry and the icons are put in place by `cmake --install` (desktop/).

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
menu_entry=$data_home/applications/velmora.desktop
autostart_entry=$config_home/autostart/velmora.desktop

# autostart_on: the menu entry, started at login after a short delay, because panels (and
# with them the tray) often start after the programs of the session.
autostart_on() {
  [ -f "$menu_entry" ] || { echo "No menu entry at $menu_entry: run ./run first." >&2; return 1; }
  mkdir -p "$(dirname "$autostart_entry")"
  { cat "$menu_entry"
    echo "X-GNOME-Autostart-enabled=true"
    echo "X-GNOME-Autostart-Delay=5"
  } >"$autostart_entry"
  echo "Velmora starts at every login ($autostart_entry)."
}

autostart_off() {
  rm -f "$autostart_entry"
  echo "Velmora no longer starts at login."
}

# uninstall PREFIX [--purge]: removes the program, its entries and its icons. The memo's
# files stay in PREFIX unless --purge is given.
uninstall() {
  local prefix=$1 purge=${2:-}
  rm -f "$prefix/velmora" "$menu_entry" "$autostart_entry"
  rm -f "$data_home"/icons/hicolor/*/apps/velmora.png "$data_home/icons/hicolor/scalable/apps/velmora.svg"
  if [ "$purge" = --purge ]; then
    rm -rf "$prefix"
    echo "Velmora and its memo are removed."
  else
    rmdir "$prefix" 2>/dev/null || true
    echo "Velmora is removed; the memo's files stay in $prefix."
  fi
}

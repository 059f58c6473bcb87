# A Velmora folder as ./run makes it: the program, its menu and autostart entries and the icons
# in the user's desktop, the memo that runs from it, and uninstalling it. Sourced by ./run.
#
# Every folder gets entries of its own. The id of ./run's default folder is velmora, any other
# folder's is velmora-<8 hex digits of its path>; its menu name then carries the folder's name.
# The icons are the same for all and go with the last folder's entries.

velmora_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# A relative XDG_DATA_HOME is invalid and ignored, as the program does.
case ${XDG_DATA_HOME:-} in
  /*) data_home=$XDG_DATA_HOME ;;
  *) data_home=$HOME/.local/share ;;
esac
case ${XDG_CONFIG_HOME:-} in
  /*) config_home=$XDG_CONFIG_HOME ;;
  *) config_home=$HOME/.config ;;
esac
applications_dir=$data_home/applications
autostart_dir=$config_home/autostart
icons_dir=$data_home/icons/hicolor
default_folder=$HOME/.local/share/velmora
# What a Velmora folder may hold: the program, the launcher's log, the memo's own files and
# the lock a running memo holds on its folder.
velmora_own_files=(velmora velmora.log memo.txt backup.txt setting.ini .velmora.lock)

# folder_path FOLDER: the folder's absolute path with links resolved, as the program sees its
# own folder; the folder need not exist.
folder_path() { realpath -m -- "$1"; }

entry_id() {
  if [ "$1" = "$(folder_path "$default_folder")" ]; then
    echo velmora
  else
    echo "velmora-$(printf '%s' "$1" | sha256sum | cut -c1-8)"
  fi
}

entry_name() {
  local name
  if [ "$(entry_id "$1")" = velmora ]; then
    echo Velmora
  else
    name=$(basename -- "$1" | tr -d '[:cntrl:]')
    echo "Velmora (${name//\\/\\\\})"
  fi
}

# desktop_exec_quote PATH: PATH as one quoted argument of an Exec key. Inside quotes \ " ` $
# take a backslash; the value is a string, whose own rule doubles each backslash; % is doubled.
desktop_exec_quote() {
  local s=$1
  s=${s//\\/\\\\}
  s=${s//\"/\\\"}
  s=${s//\`/\\\`}
  s=${s//\$/\\\$}
  s=${s//\\/\\\\}
  s=${s//%/%%}
  printf '"%s"' "$s"
}

# write_menu_entry FOLDER: the folder's menu entry, from the template the package uses too.
write_menu_entry() {
  local folder=$1 exec name line
  exec=$(desktop_exec_quote "$folder/velmora")
  name=$(entry_name "$folder")
  mkdir -p "$applications_dir"
  while IFS= read -r line; do
    line=${line//@VELMORA_EXEC@/"$exec"}
    line=${line//@VELMORA_NAME@/"$name"}
    printf '%s\n' "$line"
  done <"$velmora_source/desktop/velmora.desktop.in" >"$applications_dir/$(entry_id "$folder").desktop"
}

install_icons() {
  local size
  for size in 16 32 48 64 128 256; do
    install -D -m 0644 "$velmora_source/resources/icons/velmora-$size.png" \
      "$icons_dir/${size}x$size/apps/velmora.png"
  done
  install -D -m 0644 "$velmora_source/resources/icons/velmora.svg" "$icons_dir/scalable/apps/velmora.svg"
}

# remove_legacy_entries FOLDER: an earlier ./run kept one velmora.desktop for whichever folder
# it installed last; the entry that names this folder's program goes (its successor is made
# under the folder's own id). Prints "autostart" when that entry was started at login.
remove_legacy_entries() {
  local folder=$1 exec entry
  exec=$(desktop_exec_quote "$folder/velmora")
  [ "$(entry_id "$folder")" = velmora ] && return 0
  for entry in "$applications_dir/velmora.desktop" "$autostart_dir/velmora.desktop"; do
    if [ -f "$entry" ] && grep -qxF "Exec=$exec" "$entry"; then
      rm -f "$entry"
      [ "$entry" = "$autostart_dir/velmora.desktop" ] && echo autostart
    fi
  done
  return 0
}

# install_entries FOLDER: the menu entry and icons; an autostart entry of the folder follows.
install_entries() {
  local folder=$1 was_autostarted id
  was_autostarted=$(remove_legacy_entries "$folder")
  write_menu_entry "$folder"
  install_icons
  id=$(entry_id "$folder")
  if [ -n "$was_autostarted" ] || [ -f "$autostart_dir/$id.desktop" ]; then
    autostart_on "$folder" >/dev/null
  fi
}

# install_program PROGRAM FOLDER: puts the built PROGRAM into FOLDER when it differs from the
# one there; PROGRAM_CHANGED tells whether it did. install(1) unlinks the old file first, so a
# memo that runs it goes on running the old one.
install_program() {
  PROGRAM_CHANGED=0
  mkdir -p "$2"
  cmp -s "$1" "$2/velmora" && return 0
  install -m 0755 "$1" "$2/velmora"
  PROGRAM_CHANGED=1
}

# autostart_on FOLDER: the folder's menu entry, started at login after a short delay, because
# panels (and with them the tray) often start after the programs of the session.
autostart_on() {
  local id menu_entry
  id=$(entry_id "$1")
  menu_entry=$applications_dir/$id.desktop
  [ -f "$menu_entry" ] || { echo "No menu entry at $menu_entry: run ./run first." >&2; return 1; }
  mkdir -p "$autostart_dir"
  { cat "$menu_entry"
    echo "X-GNOME-Autostart-enabled=true"
    echo "X-GNOME-Autostart-Delay=5"
  } >"$autostart_dir/$id.desktop"
  echo "Velmora in $1 starts at every login ($autostart_dir/$id.desktop)."
}

autostart_off() {
  rm -f "$autostart_dir/$(entry_id "$1").desktop"
  remove_legacy_autostart "$1"
  echo "Velmora in $1 no longer starts at login."
}

remove_legacy_autostart() {
  local entry=$autostart_dir/velmora.desktop
  [ "$(entry_id "$1")" != velmora ] && [ -f "$entry" ] &&
    grep -qxF "Exec=$(desktop_exec_quote "$1/velmora")" "$entry" && rm -f "$entry"
  return 0
}

# memo_pids FOLDER: the processes of the memo that holds FOLDER. A running memo binds an
# abstract socket named after the folder itself and the user (SingleInstance::socketName):
# "velmora-<uid>-<first 32 hex digits of the SHA-256 of "dev <device> ino <inode>">".
memo_pids() {
  local name inode key
  key=$(stat -L -c 'dev %d ino %i' "$1" 2>/dev/null) || return 0
  name="@velmora-$(id -u)-$(printf '%s' "$key" | sha256sum | cut -c1-32)"
  awk -v name="$name" '$8 == name { print $7 }' /proc/net/unix | while read -r inode; do
    # Other users' fd folders cannot be read: find then exits 1, which is no failure here
    # (./run runs under pipefail).
    { find /proc/[0-9]*/fd -maxdepth 1 -lname "socket:\\[$inode\\]" 2>/dev/null || :; } | cut -d/ -f3
  done | sort -un
}

# stop_memo FOLDER: ends the folder's running memo through its orderly shutdown (SIGTERM: it
# saves the memo) and waits for it. Fails when it is still running after 20 s, e.g. because a
# box of its own waits for an answer.
stop_memo() {
  local pids=() pid n
  mapfile -t pids < <(memo_pids "$1")
  ((${#pids[@]})) || return 0
  echo "Ending the memo that runs from $1 (pid ${pids[*]}); it saves its text."
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for ((n = 0; n < 200; n++)); do
    [ -z "$(memo_pids "$1")" ] && ! running_any "${pids[@]}" && return 0
    sleep 0.1
  done
  return 1
}

# running_any PID...: one of them still runs (a zombie whose parent has not reaped it has ended).
running_any() {
  local pid state
  for pid in "$@"; do
    state=$(ps -o stat= -p "$pid" 2>/dev/null) && [[ $state != Z* ]] && return 0
  done
  return 1
}

# foreign_files FOLDER: what FOLDER holds besides Velmora's own files, one a line.
foreign_files() {
  local args=() name
  for name in "${velmora_own_files[@]}"; do args+=(-name "$name" -o); done
  unset 'args[${#args[@]}-1]'
  find "$1" -mindepth 1 -maxdepth 1 ! \( \( -type f -o -type l \) \( "${args[@]}" \) \) -print
}

# memo_state_dir FOLDER: where the memo of FOLDER keeps its older versions, as the program
# names it (MemoGenerations::Dir): the first 16 hex digits of the SHA-256 of the folder's path.
memo_state_dir() {
  local state=${XDG_STATE_HOME:-}
  [[ $state == /* ]] || state=$HOME/.local/state
  echo "$state/velmora/$(printf '%s' "$(realpath -m "$1")" | sha256sum | cut -c1-16)"
}

# uninstall FOLDER [--purge]: ends the folder's memo, removes the program and the folder's
# entries, and the icons when no other folder's entry is left. --purge also removes the memo's
# own files and its older versions, then the folder if that left it empty; it touches nothing when the folder holds
# anything else, or is the home folder.
uninstall() {
  local folder purge=${2:-} foreign
  folder=$(folder_path "$1")
  if [ "$purge" = --purge ]; then
    if [ "$folder" = "$(folder_path "$HOME")" ] || [ "$folder" = / ]; then
      echo "Not purging $folder: it is your home folder (or the root), not a folder of Velmora's own." >&2
      echo "Nothing was removed. './run --uninstall' without --purge removes the program and its entries only." >&2
      return 1
    fi
    if [ -d "$folder" ]; then
      foreign=$(foreign_files "$folder")
      if [ -n "$foreign" ]; then
        echo "Not purging $folder: it holds files that are not Velmora's:" >&2
        printf '%s\n' "$foreign" | head -n 10 | sed 's/^/  /' >&2
        echo "Nothing was removed. Move them elsewhere first, or uninstall without --purge" \
          "(the memo's files stay)." >&2
        return 1
      fi
    fi
  fi
  if ! stop_memo "$folder"; then
    echo "The memo of $folder did not end within 20 seconds (is a box of its own open?)." >&2
    echo "Nothing was removed: end it, then uninstall again." >&2
    return 1
  fi
  rm -f "$folder/velmora" "$folder/velmora.log"
  rm -f "$applications_dir/$(entry_id "$folder").desktop" "$autostart_dir/$(entry_id "$folder").desktop"
  remove_legacy_entries "$folder" >/dev/null
  if ! compgen -G "$applications_dir/velmora*.desktop" >/dev/null; then
    rm -f "$icons_dir"/*/apps/velmora.png "$icons_dir/scalable/apps/velmora.svg"
    # The folders the icons were installed into, where nothing else is left in them.
    rmdir "$icons_dir"/*/apps "$icons_dir"/* "$icons_dir" "$(dirname "$icons_dir")" 2>/dev/null || true
  fi
  if [ "$purge" = --purge ]; then
    rm -f "$folder/memo.txt" "$folder/backup.txt" "$folder/setting.ini" "$folder/.velmora.lock"
    # The memo's older versions, kept on this machine only (and its unsaved texts).
    rm -rf "$(memo_state_dir "$folder")"
    rmdir "$(dirname "$(memo_state_dir "$folder")")" 2>/dev/null || true
    if rmdir "$folder" 2>/dev/null || [ ! -e "$folder" ]; then
      echo "Velmora and its memo are removed, and the folder $folder with them."
    else
      echo "Velmora and its memo are removed; $folder stays, as something else is in it now."
    fi
  else
    rmdir "$folder" 2>/dev/null || true
    echo "Velmora is removed; the memo's files stay in $folder."
  fi
}

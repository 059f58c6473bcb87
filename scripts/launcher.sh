# Starting a folder's memo on the user's desktop, detached from the terminal, so that closing
# the terminal leaves the memo running. Sourced by ./run after scripts/integration.sh.

# launch FOLDER: starts the memo installed in FOLDER unless it already runs. A memo that still
# runs an older program of the folder (./run has just replaced it) is ended through its orderly
# shutdown first, so that the new program takes over with the saved text.
launch() {
  local folder=$1 pids pid
  pids=$(memo_pids "$folder")
  if [ -n "$pids" ]; then
    pid=${pids%%$'\n'*}
    if runs_replaced_program "$pid" "$folder"; then
      echo "Velmora was rebuilt: ending the memo that runs the previous program (pid $pid)."
      stop_memo "$folder" >/dev/null || {
        echo "The running memo did not end within 20 seconds (is a box of its own open?);" \
          "the new program was not started." >&2
        return 1
      }
    else
      echo "Velmora already runs from $folder (pid $pid, $(readlink "/proc/$pid/exe" 2>/dev/null))."
      echo "Its tray icon brings it to the front; so does starting it from the menu."
      return 0
    fi
  fi
  start_detached "$folder" || return 1
  echo "Velmora runs from $folder (pid $MEMO_LAUNCHED_PID); its messages go to $folder/velmora.log."
  local dir_prefix=
  [ "$folder" = "$(folder_path "$default_folder")" ] || dir_prefix="VELMORA_DIR=$(printf '%q' "$folder") "
  echo "Next time, start it from the menu: \"$(entry_name "$folder")\";" \
    "to start it at every login: ${dir_prefix}./run --autostart on"
}

# runs_replaced_program PID FOLDER: PID runs FOLDER's program, but a file that has since been
# replaced (the kernel then names it "... (deleted)").
runs_replaced_program() {
  local exe
  exe=$(readlink "/proc/$1/exe" 2>/dev/null) || return 1
  case $exe in
    "$2/velmora" | "$2/velmora (deleted)") ! [ "/proc/$1/exe" -ef "$2/velmora" ] ;;
    *) return 1 ;;
  esac
}

# start_detached FOLDER: the memo in a session of its own, its output in the folder's log, and
# waits until it holds the folder. MEMO_LAUNCHED_PID is its process.
start_detached() {
  local folder=$1 pid n
  # In a script the job is no process group leader, so setsid(1) calls setsid() itself
  # instead of forking, and $! is the memo.
  setsid "$folder/velmora" </dev/null >"$folder/velmora.log" 2>&1 &
  pid=$!
  disown "$pid"
  for ((n = 0; n < 200; n++)); do
    [ "$(memo_pids "$folder")" = "$pid" ] && { MEMO_LAUNCHED_PID=$pid; return 0; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Velmora did not start; see $folder/velmora.log:" >&2
  tail -n 5 "$folder/velmora.log" >&2
  return 1
}

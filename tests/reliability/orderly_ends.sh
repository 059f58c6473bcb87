#!/usr/bin/env bash
# Orderly ends under load: a memo of some megabytes autosaves every second while text is typed;
# then each way to end the program (the exit button, Alt+F4, the tray menu's exit, SIGTERM,
# SIGINT, SIGHUP, a second signal during the shutdown, the end of the desktop session, another
# program destroying its window) leaves
# the last typed text in memo.txt, one whole earlier text in backup.txt, and nothing else in
# the folder. (tests/e2e/memo_autosave.sh checks the same ends on a small memo without ticks.)
# SESSIONEND_BIN is the test session manager (sessionend.cpp); without it that end is skipped.
dir=$(dirname "$0")
source "$dir/../e2e/lib.sh"
source "$dir/underload.sh"
e2e_begin
# The session manager's clients look for their cookies here, not in $HOME.
export ICEAUTHORITY=$E2E_WORK/iceauthority

# session_manager_says LINE: the session manager's next line is LINE (within 20 seconds).
session_manager_says() {
  local line
  read -t 20 -r line <&"${SM[0]}" && [ "$line" = "$1" ]
}

# end_under_load HOW: starts the memo, types into it through several ticks, ends it in that
# way and checks what the files hold.
end_under_load() {
  local how=$1 memo=$E2E_WORK/end-$how text x y w h
  load_memo_folder "$memo"
  cp "$memo/memo.txt" "$E2E_WORK/loaded-$how"
  text=$(typed_text "$how")
  file_bytes "$text" >"$E2E_WORK/typed-$how"
  file_bytes "$text" | cat "$memo/memo.txt" - >"$E2E_WORK/expected-$how"
  whole_prefixes "$text"

  if [ "$how" = session ]; then
    coproc SM { exec "$SESSIONEND_BIN"; }
    local address
    read -t 10 -r address <&"${SM[0]}" || return 1
    export "${address?}"
  fi
  e2e_memo_start "$memo" || return 1
  unset SESSION_MANAGER
  [ "$how" = session ] && { check "session: the memo joins the session" session_manager_says registered || return 1; }

  start_typing "$text"
  wait "$TYPIST"
  # The ends through the X server come after the last key in the same queue; a signal, or the
  # session manager's word, comes by a way of its own, so the memo is first seen to have
  # handled the last keys.
  case $how in
    button) e2e_click_widget "$MEMO_WIN" 200 217 ;; # the exit button: 173..230 x 204..230
    alt-f4) e2e_key alt+F4 ;;
    tray)
      read -r x y w h < <(win_geom "$(tray_icon_win)")
      e2e_click $((x + w / 2)) $((y + h / 2)) 3
      # The key goes to the menu once it is open.
      if wait_for 10 popup_win; then
        xdotool key e # "終了(&E)"
      else
        echo "tray: the right click opened no menu" >&2
      fi
      ;;
    TERM | INT | HUP) e2e_input_handled && kill -s "$how" "$MEMO_PID" ;;
    TERM-then-INT) e2e_input_handled && kill -TERM "$MEMO_PID" && kill -INT "$MEMO_PID" ;;
    destroyed) e2e_input_handled && xdotool windowclose "$MEMO_WIN" ;;
    session)
      e2e_input_handled
      echo save >&"${SM[1]}"
      check "session: asked to save, the memo saves" session_manager_says "saved 1"
      check "... memo.txt then holds all that was typed" \
        cmp "$memo/memo.txt" "$E2E_WORK/expected-$how"
      echo die >&"${SM[1]}"
      check "... told to end, the memo leaves the session" session_manager_says closed
      ;;
  esac
  check "$how ends the program" e2e_memo_wait_exit 20
  check "... with exit code 0" test "$MEMO_STATUS" = 0
  check "... memo.txt holding the text as loaded and all that was typed" \
    cmp "$memo/memo.txt" "$E2E_WORK/expected-$how"
  check "... backup.txt one whole earlier text of it" \
    is_typed_prefix "$memo/backup.txt" "$E2E_WORK/loaded-$how" "$E2E_WORK/typed-$how"
  check "... and nothing else beside them" only_memo_files "$memo"
  rm -rf "$memo"
}

for how in button alt-f4 tray TERM INT HUP TERM-then-INT destroyed session; do
  if [ "$how" = session ] && [ ! -x "${SESSIONEND_BIN:-}" ]; then
    echo "# skipped: the session's end (no test session manager; it needs libsm-dev)"
    continue
  fi
  end_under_load "$how" || check "$how: the memo starts" false
done
e2e_end

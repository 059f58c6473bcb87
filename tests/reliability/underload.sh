# The memo under load, for the reliability tests: a memo of some megabytes that autosaves every
# second, text typed into it, and checks that a file holds one whole text. Sourced after
# tests/e2e/lib.sh.

# Characters, not bytes, in ${#text} and ${text:i:1}.
export LC_ALL=C.UTF-8

# load_memo_folder DIR: DIR with a memo of some megabytes of Japanese (CP932, CR LF), so that
# a save takes long enough to be caught in the middle, and an autosave every second.
load_memo_folder() {
  mkdir -p "$1"
  printf '[SAVE]\r\nInterval=1\r\n' >"$1/setting.ini"
  {
    printf 'Memo under load\n'
    yes 'メモの一行：漢字とかなと ASCII の text 0123456789' | head -n 60000
  } | sed 's/$/\r/' | iconv -f UTF-8 -t CP932 >"$1/memo.txt"
}

# typed_text NAME: the text typed in one go: lines of words and Japanese.
typed_text() {
  local i text="[$1]"
  for ((i = 1; i <= 14; i++)); do text+=" word$i 漢字かな"$'\n'; done
  printf '%s' "$text"
}

# file_bytes TEXT: TEXT as memo.txt holds it (CP932, CR LF).
file_bytes() { printf '%s' "${1//$'\n'/$'\r\n'}" | iconv -f UTF-8 -t CP932; }

# start_typing TEXT: clicks into the memo, goes to the end of its text and starts typing TEXT
# in the background, a key at a time, each line break as the Return key (`xdotool type` turns
# a newline into a key that the memo ignores). stop_typing ends it between two keys (a typist
# killed between a key's press and release would leave the key held down, typing on into the
# next window); `wait $TYPIST` waits for the end of the text.
start_typing() {
  e2e_click_widget "$MEMO_WIN" 60 60
  e2e_key ctrl+End
  e2e_bind_keys "$1"
  rm -f "$E2E_WORK/stop-typing"
  bash -c 'for ((i = 0; i < ${#1}; i++)); do
      [ -e "$2" ] && exit
      if [ "${1:i:1}" = "$3" ]; then xdotool key Return; else xdotool type -- "${1:i:1}"; fi
    done' typist "$1" "$E2E_WORK/stop-typing" $'\n' &
  TYPIST=$!
}

stop_typing() {
  touch "$E2E_WORK/stop-typing"
  wait "$TYPIST"
}

# WHOLE_PREFIX: the byte lengths at which a prefix of the text being typed ends between two
# characters; set by whole_prefixes TEXT.
declare -A WHOLE_PREFIX
whole_prefixes() {
  local i bytes=0 ch
  WHOLE_PREFIX=([0]=1)
  for ((i = 0; i < ${#1}; i++)); do
    ch=${1:i:1}
    if [[ $ch == [\ -~] ]]; then bytes=$((bytes + 1)); else bytes=$((bytes + 2)); fi
    WHOLE_PREFIX[$bytes]=1
  done
}

size_of() { stat -c %s "$1"; }

# is_typed_prefix FILE LOADED TYPED: FILE holds the bytes of LOADED followed by a prefix of the
# bytes of TYPED that ends between two characters (see whole_prefixes).
is_typed_prefix() {
  local file=$1 loaded size
  loaded=$(size_of "$2")
  size=$(size_of "$file")
  ((size >= loaded)) || return 1
  [ -n "${WHOLE_PREFIX[$((size - loaded))]:-}" ] || return 1
  cmp -s -n "$loaded" "$file" "$2" || return 1
  cmp -s -n $((size - loaded)) <(tail -c +$((loaded + 1)) "$file") "$3"
}

# only_memo_files DIR: DIR holds the program, its three files, its lock file and its log, and
# nothing left over from a save.
only_memo_files() {
  [ -z "$(ls -A "$1" | grep -v -x -e velmora -e memo.txt -e backup.txt -e setting.ini \
    -e .velmora.lock -e stderr.log)" ]
}

#!/usr/bin/env bash
# The settings dialog on a real desktop: opened with the memo's settings button, changed by
# typing and by dragging a field's handle, applied with OK; Esc does nothing, the close box
# and cancel only hide it, it comes back where the user left it, and the memo goes on.
source "$(dirname "$0")/lib.sh"
e2e_begin

DIALOG_TITLE='【 設定パネル 】'
DIALOG_WIN=

dialog_shown() { xwininfo -id "$DIALOG_WIN" | grep -q 'Map State: IsViewable'; }
dialog_hidden() { ! dialog_shown; }

# frame_origin WIN: "X Y" of the window's frame, the place a program asks for when it moves
# a top-level window.
frame_origin() {
  local x y left top
  read -r x y _ < <(win_geom "$1")
  read -r left _ top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  echo "$((x - ${left:-0})) $((y - ${top:-0}))"
}

# pixel_at X Y: the colour of the screen at X, Y as RRGGBB.
pixel_at() {
  local shot=$E2E_WORK/pixel.png
  screenshot "$shot"
  convert "$shot" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#'
}

# open_dialog X Y: clicks the memo's settings button at X, Y in the memo and waits for the
# dialog.
open_dialog() {
  e2e_click_widget "$MEMO_WIN" "$1" "$2"
  wait_for 10 capture DIALOG_WIN window_of_pid "$MEMO_PID" "$DIALOG_TITLE"
}

# click_dialog X Y: clicks at X, Y in the dialog's client area.
click_dialog() { e2e_click_widget "$DIALOG_WIN" "$1" "$2"; }

# A memo of 250 x 250 at 500, 100 with a background of 100, 255, 255; its settings button
# lies at 113, 205 (57 x 25).
memo=$E2E_WORK/dialog
mkdir -p "$memo"
printf '[BG]\r\nR=100\r\n' >"$memo/setting.ini"
e2e_memo_start "$memo" || exit 1

check "the settings button opens the dialog" open_dialog 141 217
check "the dialog's frame stands at 299,149" test "$(frame_origin "$DIALOG_WIN")" = "299 149"
check "its client area is 413x273" \
  test "$(win_geom "$DIALOG_WIN" | cut -d' ' -f3-)" = "413 273"
e2e_screenshot settings-dialog-opened

# Width typed: Edt_W at 17, 97 (65 x 20) shows 250.
click_dialog 30 107
e2e_key End BackSpace BackSpace BackSpace
e2e_type 300
# Edt_BG_R at 233, 25 (56 x 20) shows 100; its handle lies at 262..271 inside the frame.
# Dragging it 50 pixels up raises the value by 50.
read -r dx dy _ < <(win_geom "$DIALOG_WIN")
hx=$((dx + 266)) hy=$((dy + 35))
xdotool mousemove 0 0
xdotool mousemove --sync "$hx" "$hy" mousedown 1
for step in 10 20 30 40 50; do
  xdotool mousemove --sync "$hx" $((hy - step))
done
xdotool mouseup 1
# Edt_Top at 41, 25 (65 x 20) shows 100; its handle lies at 79..88. A right click on it opens
# no menu and leaves no drag behind: moving over it afterwards, no button held, changes
# nothing. A right-button drag of 10 pixels up raises it by 10 steps of 4.
# (The server hands the field the click and the moves in order; that they left nothing behind
# shows in the top that OK writes, the right-button drag's ten steps alone.)
tx=$((dx + 84)) ty=$((dy + 35))
xdotool mousemove --sync "$tx" "$ty" click 3
for step in 5 10 15; do
  xdotool mousemove --sync "$tx" $((ty - step))
done
xdotool mousemove --sync "$tx" "$ty" mousedown 3
for step in 2 4 6 8 10; do
  xdotool mousemove --sync "$tx" $((ty - step))
done
xdotool mouseup 3
e2e_screenshot settings-dialog-changed
# OK(&O) at 240, 216 (65 x 25).
click_dialog 272 228
check "OK hides the dialog" wait_for 5 dialog_hidden

bg=$(sed -n '/^\[BG\]/,/^\[/p' "$memo/setting.ini")
check "OK writes the dragged R of [BG]" grep -q $'^R=150\r$' <<<"$bg"
check "OK writes the typed width" grep -q $'^W=300\r$' "$memo/setting.ini"
check "OK writes the top dragged with the right button, and only that" \
  grep -q $'^TOP=140\r$' "$memo/setting.ini"
check "the memo takes the typed width and the dragged top" \
  test "$(win_geom "$MEMO_WIN")" = "500 140 300 250"
check "the memo is repainted in the new background" test "$(pixel_at 510 340)" = 96FFFF
e2e_screenshot settings-dialog-applied

# The settings button now lies at 163, 205. Esc in the dialog does nothing.
check "the dialog opens again" open_dialog 191 217
check "... at the same place" test "$(frame_origin "$DIALOG_WIN")" = "299 149"
cp "$memo/setting.ini" "$E2E_WORK/setting-before.ini"
click_dialog 60 8
e2e_key Escape
# Esc that does nothing shows nothing: the font list, opened by a click on Box_Font's arrow
# (at 232, 115, 169 x 20) after it, shows that the dialog has taken Esc, and a dialog that Esc
# hid would have gone from the screen before the list came.
click_dialog 393 125
check "Esc leaves the dialog open" eval 'wait_for 10 popup_win && dialog_shown'
e2e_key Escape
wait_for 10 eval '! popup_win' || echo "the font list did not close on Escape" >&2

# The close box, as the window manager's close command: the dialog hides, the memo goes on.
e2e_key alt+F4
check "the close box hides the dialog" wait_for 5 dialog_hidden
check "... and writes nothing" cmp "$memo/setting.ini" "$E2E_WORK/setting-before.ini"
# A click on the settings button after the close box still opens the dialog: the program has
# gone on past it.
check "... and the program goes on" eval 'open_dialog 191 217 && kill -0 "$MEMO_PID"'
check "... with its memo window shown" eval 'window_of_pid "$MEMO_PID" Zendory >/dev/null'

# Moved by its caption, closed and opened again, it comes back where it was left; so too
# after cancel.
read -r fx fy < <(frame_origin "$DIALOG_WIN")
xdotool mousemove 0 0
xdotool mousemove --sync $((fx + 150)) $((fy + 10)) mousedown 1
for step in 20 40 60 80 100; do
  xdotool mousemove --sync $((fx + 150 - step)) $((fy + 10 - step / 2))
done
xdotool mouseup 1
moved="$((fx - 100)) $((fy - 50))"
check "the dialog can be moved by its caption" \
  wait_for 5 eval '[ "$(frame_origin "$DIALOG_WIN")" = "$moved" ]'
e2e_key alt+F4
wait_for 5 dialog_hidden
check "the dialog opens again after the close box" open_dialog 191 217
check "... where it was left" test "$(frame_origin "$DIALOG_WIN")" = "$moved"
# キャンセル(&X) at 312, 216 (89 x 25).
click_dialog 356 228
check "cancel hides the dialog" wait_for 5 dialog_hidden
check "... and writes nothing" cmp "$memo/setting.ini" "$E2E_WORK/setting-before.ini"
check "the dialog opens again after cancel" open_dialog 191 217
check "... where it was left" test "$(frame_origin "$DIALOG_WIN")" = "$moved"

# The exit button (now at 223, 204) ends the program while the dialog is open.
e2e_screenshot settings-dialog-moved
e2e_click_widget "$MEMO_WIN" 250 216
check "the exit button ends the program" e2e_memo_wait_exit 10
check "... with exit code 0" test "$MEMO_STATUS" = 0

# A hand edit of [Setting] after the dialog changed the top takes effect at the next start,
# although this machine's own section still holds the dialog's top.
sed -i '0,/^TOP=140\r$/s//TOP=40\r/' "$memo/setting.ini"
e2e_memo_start "$memo" || exit 1
check "a hand edit of TOP after the dialog's change places the next start at 500,40" \
  test "$(win_geom "$MEMO_WIN")" = "500 40 300 250"
kill -TERM "$MEMO_PID"
check "... and the memo ends on SIGTERM" e2e_memo_wait_exit 10

# Every apply writes all seventeen keys, as applied: the start (the width clipped to the
# 1024-pixel screen, the other values as the file gave them), an OK with nothing changed (the
# fields having clamped the colour, the size and the interval), and an OK after keys were
# deleted by hand, which brings them back.
memo=$E2E_WORK/every-key
mkdir -p "$memo"
printf '[Setting]\r\nW=1500\r\n[BG]\r\nG=-5\r\n[FONT]\r\nSIZE=150\r\n[SAVE]\r\ninterval=0\r\n' \
  >"$memo/setting.ini"
face=$(LC_ALL=C sed -n 's/^NAME=\(.*\)\r$/\1/p' "$E2E_DIR/fixtures/default-setting.ini")
own() { e2e_own_section "$(hostname)" 100 500 523 250; }
# as_applied G SIZE INTERVAL: the file after the start and after an OK.
as_applied() {
  printf '[Setting]\r\nW=523\r\nTOP=100\r\nLEFT=500\r\nH=250\r\nCONF_Visible=1\r\nEND_Visible=1\r\n'
  printf '[BG]\r\nG=%s\r\nR=255\r\nB=255\r\n[FONT]\r\nSIZE=%s\r\nR=0\r\nG=0\r\nB=0\r\n' "$1" "$2"
  printf 'NAME=%s\r\n[SAVE]\r\ninterval=%s\r\n[BAR]\r\nYOKO=0\r\nTATE=0\r\n' "$face" "$3"
  own
}
e2e_memo_start "$memo" || exit 1
check "a width of 1500 is clipped to 523" test "$(win_geom "$MEMO_WIN")" = "500 100 523 250"
check "the start writes every key as applied, byte for byte" cmp "$memo/setting.ini" <(as_applied -5 150 0)
# The memo's settings button lies at 386, 205 (57 x 25).
check "the settings button opens the dialog" open_dialog 414 217
click_dialog 272 228
check "OK with nothing changed hides the dialog" wait_for 5 dialog_hidden
check "... and writes every key as the fields hold it, byte for byte" \
  cmp "$memo/setting.ini" <(as_applied 0 100 1)
printf '; mine\r\n[Setting]\r\nW=523\r\n[SAVE]\r\n' >"$memo/setting.ini"
check "the dialog opens again" open_dialog 414 217
click_dialog 272 228
wait_for 5 dialog_hidden
deleted_back() {
  printf '; mine\r\n[Setting]\r\nW=523\r\nTOP=100\r\nLEFT=500\r\nH=250\r\nCONF_Visible=1\r\n'
  printf 'END_Visible=1\r\n[SAVE]\r\ninterval=1\r\n[BG]\r\nR=255\r\nG=0\r\nB=255\r\n'
  printf '[FONT]\r\nR=0\r\nG=0\r\nB=0\r\nSIZE=100\r\nNAME=%s\r\n[BAR]\r\nYOKO=0\r\nTATE=0\r\n' "$face"
  own
}
check "keys deleted by hand are written back at the next OK" cmp "$memo/setting.ini" <(deleted_back)
kill -TERM "$MEMO_PID"
check "... and the memo ends on SIGTERM" e2e_memo_wait_exit 10

e2e_end

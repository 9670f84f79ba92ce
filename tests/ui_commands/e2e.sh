#!/usr/bin/env bash
# Drives the real mosalix program on an X server as a user would, with xdotool:
# tooltips on resting the pointer, opening a grid file through the menu and
# Qt's own file dialog, typing refused and accepted symbols, a solution run
# stopped with Escape, and saving, whose files are then checked byte for byte;
# then the program started on a grid file named on its command line, and on a
# second X server named by Qt's -display option with DISPLAY unset.
#
#   e2e.sh PATH/TO/mosalix      (run under xvfb-run with a screen of at least 1100x900)
set -euo pipefail

APP=${1:?usage: e2e.sh PATH/TO/mosalix}
WORK=$(mktemp -d)
APP_PID=
XVFB2_PID=
# Qt's own widget-based dialogs, whatever desktop the machine has.
export QT_QPA_PLATFORMTHEME=
unset QT_QPA_PLATFORM

cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill "$APP_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB2_PID" ]; then kill "$XVFB2_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

. "$(dirname "$0")/e2e_lib.sh"

# ---- The grid used: a complete valid grid with holes, each hole a single ----

SYMBOLS=0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ
# Symbol of cell n of the complete grid: row r, column c holds (6 (r mod 6) + r div 6 + c) mod 36.
solution() {
  local r=$((($1 - 1) / 36)) c=$((($1 - 1) % 36))
  echo "${SYMBOLS:$(((6 * (r % 6) + r / 6 + c) % 36)):1}"
}
# Holes: the cells whose number n has n mod 23 = 5.
HOLES=$(((1296 - 5) / 23 + 1))

# grid_file PATH [N SYMBOL]...: the loaded grid, with the given cells filled;
# with SOLVED=1, the complete grid.
grid_file() {
  local path=$1
  shift
  awk -v symbols="$SYMBOLS" -v extra="$*" -v solved="${SOLVED:-0}" 'BEGIN {
    n = split(extra, e, " ")
    for (i = 1; i < n; i += 2) fill[e[i]] = e[i + 1]
    for (r = 0; r < 36; r++) {
      line = ""
      for (c = 0; c < 36; c++) {
        cell = r * 36 + c + 1
        if (cell in fill) ch = fill[cell]
        else if (cell % 23 == 5 && !solved) ch = " "
        else ch = substr(symbols, (6 * (r % 6) + int(r / 6) + c) % 36 + 1, 1)
        line = line ch
      }
      printf "%s\r\n", line
    }
  }' >"$path"
}

# The first hole whose symbol is a letter (typed in lower case), and two more.
TYPED=5
while [[ $(solution $TYPED) != [A-Z] ]]; do TYPED=$((TYPED + 23)); done
TYPED_SYMBOL=$(solution $TYPED)
REFUSED=$((TYPED + 23))  # gets only a refused symbol
HOVERED=$((TYPED + 46))  # shows its one candidate
row() { echo $((($1 - 1) / 36)); }
col() { echo $((($1 - 1) % 36)); }
# A symbol that the row of a cell already holds: never a candidate there.
taken_in_row() { solution $(($1 - $(col "$1") + ($(col "$1") + 1) % 36)); }

grid_file "$WORK/puzzle.sdk"

# ---- Window geometry ----

step "start $APP"
"$APP" &
APP_PID=$!
WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Mosalix v1\.8$' | head -1) || fail "no window"
[ -n "$WID" ] || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$WID")"  # X Y WIDTH HEIGHT
WX=$X
WY=$Y
MENU_H=$((HEIGHT - 694))  # the client area is 694 high, below the menu bar
[ "$WIDTH" -eq 696 ] && [ "$MENU_H" -gt 0 ] || fail "window geometry ${WIDTH}x$HEIGHT"

# Screen point of the centre of cell n.
cell_point() {
  local r c
  r=$(row "$1")
  c=$(col "$1")
  echo $((WX + 2 + 19 * c + 2 * (c / 6) + 8)) $((WY + MENU_H + 2 + 18 * r + 2 * (r / 6) + 8))
}

# Visible windows of the program other than the main window, with their type.
other_windows() {
  local w
  for w in $(xdotool search --onlyvisible --class mosalix 2>/dev/null); do
    [ "$w" = "$WID" ] || echo "$w"
  done
}
# The first (preferred) type of a window: TOOLTIP, DIALOG, POPUP_MENU...
window_type() {
  xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | sed -n 's/^[^=]*= _NET_WM_WINDOW_TYPE_\([A-Z_]*\).*/\1/p'
}
# The first other window whose type matches the pattern (grep -E).
window_of_type() {
  local w
  for w in $(other_windows); do
    if window_type "$w" | grep -Eq "$1"; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
tooltip_window() { window_of_type '^TOOLTIP'; }
has_tooltip() { tooltip_window >/dev/null; }
no_tooltip() { ! has_tooltip; }
dialog_window() { window_of_type '^(DIALOG|NORMAL)'; }
has_dialog() { dialog_window >/dev/null; }
no_dialog() { ! has_dialog; }
# The menu's window is of type DROPDOWN_MENU when Qt first shows it but may
# come back as NORMAL: anything open that is not a tooltip is taken for it.
has_menu() {
  local w
  for w in $(other_windows); do [ "$(window_type "$w")" = TOOLTIP ] || return 0; done
  return 1
}

focus_window() { xdotool windowfocus --sync "$WID"; }

# menu_item DOWNS: opens "fichier" and chooses its item number DOWNS (1 = Ouvrir).
menu_item() {
  focus_window
  xdotool mousemove $((WX + 20)) $((WY + MENU_H / 2)) click 1
  wait_until 5 has_menu || fail "the menu fichier did not open"
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Return
}

# file_dialog PATH: types a full path into the open file dialog and confirms.
file_dialog() {
  wait_until 10 has_dialog || fail "no file dialog"
  local dialog
  dialog=$(dialog_window)
  xdotool windowfocus --sync "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
  wait_until 10 no_dialog || fail "the file dialog stayed open"
}

open_file() {
  menu_item 1
  file_dialog "$1"
}
save_file() {
  menu_item 2
  file_dialog "$1"
  wait_until 10 test -s "$1.sdk" || fail "nothing saved as $1.sdk"
}

# ---- Tooltips ----

hover() {
  # Qt shows tooltips in the active window only; with no window manager the
  # window is not made active again when a dialog closes.
  focus_window
  # Two movements, as a hand makes; the second one over the cell updates its tooltip.
  local x y
  read -r x y <<<"$(cell_point "$1")"
  xdotool mousemove $((x - 2)) $((y - 1))
  xdotool mousemove "$x" "$y"
}
tooltip_width() {
  local w
  w=$(tooltip_window) || return 1
  xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p'
}

step "tooltips on the start grid"
focus_window
hover 2  # an empty cell with 30 candidates
wait_until 5 has_tooltip || fail "no tooltip over an empty cell"
WIDE=$(tooltip_width)
hover 1  # a filled cell: no tooltip
wait_until 5 no_tooltip || fail "the tooltip stayed over a filled cell"
sleep 1.5
no_tooltip || fail "a tooltip over a filled cell"

step "open $WORK/puzzle.sdk"
open_file "$WORK/puzzle.sdk"

step "tooltip of a cell with one candidate"
hover "$HOVERED"
wait_until 5 has_tooltip || fail "no tooltip over cell $HOVERED"
NARROW=$(tooltip_width)
[ "$NARROW" -lt $((WIDE / 3)) ] || fail "tooltip widths: one candidate $NARROW, thirty $WIDE"

step "typing into cells $TYPED and $REFUSED"
click_cell() {
  local x y
  read -r x y <<<"$(cell_point "$1")"
  xdotool mousemove "$x" "$y" click 1
}
focus_window
click_cell "$REFUSED"
xdotool type "$(taken_in_row "$REFUSED")"
click_cell "$TYPED"
xdotool key period space
xdotool type "$(taken_in_row "$TYPED")"
xdotool type "${TYPED_SYMBOL,,}"  # lower case; the cell takes the capital

step "save $WORK/typed"
save_file "$WORK/typed"
grid_file "$WORK/expected.sdk" "$TYPED" "$TYPED_SYMBOL"
cmp "$WORK/typed.sdk" "$WORK/expected.sdk" || fail "saved grid differs from the grid typed"
[ "$(stat -c %s "$WORK/typed.sdk")" -eq 1368 ] || fail "saved file size"

step "Solution, stopped with Escape"
focus_window
xdotool mousemove $((WX + 311 + 37)) $((WY + MENU_H + 665 + 12)) click 1
sleep 2.6  # a few placements, half a second each
xdotool key Escape
sleep 1
save_file "$WORK/stopped1"
sleep 2  # a run still going would place four more symbols meanwhile
save_file "$WORK/stopped2"
cmp "$WORK/stopped1.sdk" "$WORK/stopped2.sdk" || fail "the run went on after Escape"
# Every cell the run filled holds its symbol of the complete grid.
SOLVED=1 grid_file "$WORK/solved.sdk"
left=$(tr -d '\r\n' <"$WORK/stopped1.sdk" | tr -cd ' ' | wc -c)
[ "$left" -gt 0 ] && [ "$left" -lt $((HOLES - 1)) ] || fail "$left of $((HOLES - 1)) holes left after the stopped run"
awk 'NR == FNR { solved[FNR] = $0; next }
     { for (i = 1; i <= 36; i++) { a = substr($0, i, 1); if (a != " " && a != substr(solved[FNR], i, 1)) bad = 1 } }
     END { exit bad }' "$WORK/solved.sdk" "$WORK/stopped1.sdk" ||
  fail "a cell filled by the run does not hold its symbol"
echo "run stopped with $left of $((HOLES - 1)) holes left"

step "start $APP $WORK/puzzle.sdk"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
"$APP" "$WORK/puzzle.sdk" &
APP_PID=$!
WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Mosalix v1\.8$' | head -1) || fail "no window"
[ -n "$WID" ] || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$WID")"
WX=$X
WY=$Y
save_file "$WORK/started"
cmp "$WORK/started.sdk" "$WORK/puzzle.sdk" || fail "the window did not start on the grid named on its command line"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true

step "start $APP -display on a second X server, DISPLAY unset"
# Xvfb picks a free display and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display2" 2>"$WORK/xvfb2.log" &
XVFB2_PID=$!
wait_until 10 test -s "$WORK/display2" || fail "no second X server"
SECOND=":$(head -1 "$WORK/display2")"
env -u DISPLAY "$APP" -display "$SECOND" 2>"$WORK/second.err" &
APP_PID=$!
DISPLAY=$SECOND timeout 20 xdotool search --sync --onlyvisible --name '^Mosalix v1\.8$' >/dev/null ||
  fail "no window on $SECOND: $(cat "$WORK/second.err")"
[ -z "$(xdotool search --onlyvisible --name '^Mosalix v1\.8$' 2>/dev/null)" ] || fail "a window on $DISPLAY too"

echo "PASS"

#!/usr/bin/env bash
# Drives the real mosalix program on an X server as a person would, with
# xdotool: started on a puzzle, a symbol typed, kept by the autosave; started
# again with --reprendre, the game saved with Ctrl+S through Qt's own file
# dialog; started on that game file, a given refused on Delete; the game
# files' first 36 lines read back as the grid.
#
#   game_e2e.sh PATH/TO/mosalix PUZZLE.sdk   (under xvfb-run; XDG_STATE_HOME and
#                                              XDG_CONFIG_HOME of the test's own)
set -euo pipefail

APP=${1:?usage: game_e2e.sh PATH/TO/mosalix PUZZLE.sdk}
PUZZLE=${2:?usage: game_e2e.sh PATH/TO/mosalix PUZZLE.sdk}
WORK=$(mktemp -d)
APP_PID=
export QT_QPA_PLATFORMTHEME=
unset QT_QPA_PLATFORM
: "${XDG_STATE_HOME:?the test keeps its game in a folder of its own}"
KEPT="$XDG_STATE_HOME/mosalix/derniere-partie.sdkp"

cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill "$APP_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$(dirname "$0")/e2e_lib.sh"
stop() {
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
}
other_windows() {
  local w
  for w in $(xdotool search --onlyvisible --class mosalix 2>/dev/null); do [ "$w" = "$WID" ] || echo "$w"; done
}
has_dialog() {
  local w
  for w in $(other_windows); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -Eq '_NET_WM_WINDOW_TYPE_(DIALOG|NORMAL)' && return 0
  done
  return 1
}
no_dialog() { ! has_dialog; }
# grid_line FILE ROW: row ROW (1..36) of the grid a file holds, without its line end.
grid_line() { sed -n "${2}p" "$1" | tr -d '\r'; }

# The first empty cell of the puzzle, and a symbol it can take.
read -r EMPTY SYMBOL < <(open_cells "$PUZZLE" 1) || true
[ -n "$SYMBOL" ] || fail "no empty cell in $PUZZLE"
ROW=$(((EMPTY - 1) / 36 + 1))
COLUMN=$(((EMPTY - 1) % 36 + 1))

step "start $APP $PUZZLE; $SYMBOL typed into cell $EMPTY"
start "$PUZZLE"
click_cell "$EMPTY"
xdotool type "$(echo "$SYMBOL" | tr 'A-Z' 'a-z')"
wait_until 10 test -s "$KEPT" || fail "the game in progress was not kept"
wait_until 5 sh -c "[ \"\$(sed -n '${ROW}p' '$KEPT' | cut -c$COLUMN)\" = '$SYMBOL' ]" ||
  fail "the game kept has not the symbol typed: $(grid_line "$KEPT" "$ROW")"
stop

step "start $APP --reprendre; Ctrl+S"
start --reprendre
click_cell 1
xdotool key ctrl+s
wait_until 10 has_dialog || fail "no save dialog"
xdotool key ctrl+a
xdotool type --delay 20 "$WORK/partie"
xdotool key Return
wait_until 10 no_dialog || fail "the save dialog stayed open"
wait_until 10 test -s "$WORK/partie.sdkp" || fail "nothing saved as partie.sdkp"
[ "$(grid_line "$WORK/partie.sdkp" "$ROW" | cut -c"$COLUMN")" = "$SYMBOL" ] || fail "the resumed game lost the symbol typed"
# The grid lines are the puzzle's, with the symbol typed.
for r in $(seq 1 36); do
  expected=$(grid_line "$PUZZLE" "$r")
  [ "$r" -eq "$ROW" ] && expected="${expected:0:$((COLUMN - 1))}$SYMBOL${expected:$COLUMN}"
  [ "$(grid_line "$WORK/partie.sdkp" "$r")" = "$expected" ] || fail "row $r of the game file"
done
grep -q '^mosalix-partie' "$WORK/partie.sdkp" || fail "no game lines after the grid"
# A second Ctrl+S saves in place, without a dialog.
before=$(stat -c %Y.%s "$WORK/partie.sdkp")
sleep 1.1
click_cell 1
xdotool key ctrl+s
sleep 1
no_dialog || fail "Ctrl+S asked again for a name"
[ "$(stat -c %Y.%s "$WORK/partie.sdkp")" != "$before" ] || fail "Ctrl+S did not save in place"
stop

step "start $APP partie.sdkp; Delete on a given"
start "$WORK/partie.sdkp"
GIVEN=$(awk '{ for (c = 1; c <= 36; c++) if (substr($0, c, 1) != " ") { print (NR - 1) * 36 + c; exit } }' \
  <(tr -d '\r' <"$PUZZLE"))
click_cell "$GIVEN"
xdotool key shift+End shift+Home Delete
click_cell 1
xdotool key ctrl+s
sleep 1
no_dialog || fail "Ctrl+S asked for a name of a game opened from its file"
given_in() { grid_line "$1" $(((GIVEN - 1) / 36 + 1)) | cut -c$(((GIVEN - 1) % 36 + 1)); }
[ "$(given_in "$WORK/partie.sdkp")" = "$(given_in "$PUZZLE")" ] || fail "Delete erased a given of a game file"
stop

echo "PASS"

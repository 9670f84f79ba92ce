#!/usr/bin/env bash
# The real mosalix program ended from outside, as a shutdown, Ctrl-C in a
# terminal or the end of a session end it: the game in progress is saved as
# a close saves it, before the autosave's pause has run out, also from under
# a modal dialog; a session that changed nothing writes nothing.
#
#   end_signals_e2e.sh PATH/TO/mosalix PUZZLE.sdk   (under xvfb-run; XDG_STATE_HOME
#                                                    and XDG_CONFIG_HOME of the test's own)
set -euo pipefail

APP=${1:?usage: end_signals_e2e.sh PATH/TO/mosalix PUZZLE.sdk}
PUZZLE=${2:?usage: end_signals_e2e.sh PATH/TO/mosalix PUZZLE.sdk}
APP_PID=
export QT_QPA_PLATFORMTHEME=
unset QT_QPA_PLATFORM
: "${XDG_STATE_HOME:?the test keeps its game in a folder of its own}"
KEPT_DIR="$XDG_STATE_HOME/mosalix"
KEPT="$KEPT_DIR/derniere-partie.sdkp"

cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill -KILL "$APP_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT
. "$(dirname "$0")/e2e_lib.sh"
# end SIGNAL STATUS: sends SIGNAL and checks that the program ends with STATUS.
end() {
  kill -"$1" "$APP_PID"
  local status=0
  timeout 20 tail --pid="$APP_PID" -f /dev/null || fail "the program did not end on SIG$1"
  wait "$APP_PID" || status=$?
  APP_PID=
  [ "$status" -eq "$2" ] || fail "SIG$1 ended the program with status $status, not $2"
}
# Only the game itself in the folder: no temporary file left beside it.
only_the_game() {
  local left
  left=$(ls -A "$KEPT_DIR" | grep -v -x -e derniere-partie.sdkp -e avant-derniere-partie.sdkp || true)
  [ -z "$left" ] || fail "left in $KEPT_DIR: $left"
}

# Two empty cells of the puzzle in other rows, columns and boxes, and a
# symbol each can take.
read -r EMPTY SYMBOL EMPTY2 SYMBOL2 < <(open_cells "$PUZZLE" 2) || true
[ -n "$SYMBOL2" ] || fail "not two empty cells in $PUZZLE"

step "SIGTERM a moment after $SYMBOL is typed into cell $EMPTY, before the autosave's pause has run out"
start "$PUZZLE"
click_cell "$EMPTY"
xdotool type "$(echo "$SYMBOL" | tr 'A-Z' 'a-z')"
sleep 0.3
[ ! -e "$KEPT" ] || fail "the autosave ran before the signal could be sent"
end TERM 143
[ -s "$KEPT" ] || fail "SIGTERM lost the game in progress"
[ "$(cell_in "$KEPT" "$EMPTY")" = "$SYMBOL" ] || fail "the game kept has not the symbol typed"
grep -q '^mosalix-partie' "$KEPT" || fail "no game lines after the grid"
only_the_game

step "SIGINT under the file dialog, a moment after $SYMBOL2 is typed into cell $EMPTY2"
start --reprendre
[ "$(cell_in "$KEPT" "$EMPTY")" = "$SYMBOL" ] || fail "the game resumed is not the one kept"
# The game taken back is kept again a second later; the change comes after.
sleep 1.5
click_cell "$EMPTY2"
before=$(stat -c %.9Y "$KEPT")
xdotool type "$(echo "$SYMBOL2" | tr 'A-Z' 'a-z')"
xdotool key ctrl+o
sleep 0.5
[ "$(stat -c %.9Y "$KEPT")" = "$before" ] || fail "the autosave ran before the signal could be sent"
end INT 130
[ "$(cell_in "$KEPT" "$EMPTY2")" = "$SYMBOL2" ] || fail "SIGINT lost the symbol typed"
[ "$(cell_in "$KEPT" "$EMPTY")" = "$SYMBOL" ] || fail "SIGINT lost the symbol of the game resumed"
only_the_game

step "SIGHUP after a session that changed nothing"
before=$(stat -c %.9Y "$KEPT")
cp "$KEPT" "$KEPT_DIR/../avant"
start
click_cell "$EMPTY"
sleep 1.5
end HUP 129
[ "$(stat -c %.9Y "$KEPT")" = "$before" ] || fail "a session that changed nothing rewrote the game"
cmp -s "$KEPT" "$KEPT_DIR/../avant" || fail "a session that changed nothing changed the game kept"
only_the_game

echo "PASS"

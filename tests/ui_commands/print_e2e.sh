#!/usr/bin/env bash
# The window's "Grille" commands on an X server, driven with xdotool through
# the real dialogs: "Exporter en PDF…" through Qt's file dialog, "Imprimer…"
# through the system's print dialog printing to a PDF file. Both must give
# the page that `sdk36 pdf` gives for the same grid file: page 1 of each,
# rendered by pdftoppm, is compared byte for byte.
#
#   print_e2e.sh PATH/TO/mosalix PATH/TO/sdk36 GRID.sdk
#                (run under xvfb-run with a screen of at least 1100x900)
set -euo pipefail

APP=${1:?usage: print_e2e.sh PATH/TO/mosalix PATH/TO/sdk36 GRID.sdk}
SDK36=${2:?}
GRID=${3:?}
WORK=$(mktemp -d)
APP_PID=
export QT_QPA_PLATFORMTHEME=
unset QT_QPA_PLATFORM
# The print dialog's output file starts in the home folder.
export HOME=$WORK

cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill "$APP_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$(dirname "$0")/e2e_lib.sh"

cp "$GRID" "$WORK/grille.sdk"
"$APP" "$WORK/grille.sdk" &
APP_PID=$!
WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Mosalix v1\.8$' | head -1) || fail "no window"
[ -n "$WID" ] || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$WID")"  # X Y WIDTH HEIGHT
MENU_H=$((HEIGHT - 694))

other_windows() {
  local w
  for w in $(xdotool search --onlyvisible --class mosalix 2>/dev/null); do [ "$w" = "$WID" ] || echo "$w"; done
}
has_other() { [ -n "$(other_windows)" ]; }
no_other() { ! has_other; }

# grid_item DOWNS: opens "fichier", moves right to "Grille" (the fourth menu,
# its first item then active) and chooses the item DOWNS below the first.
grid_item() {
  xdotool windowfocus --sync "$WID"
  xdotool mousemove $((X + 20)) $((Y + MENU_H / 2)) click 1
  wait_until 5 has_other || fail "the menu fichier did not open"
  xdotool key Right Right Right
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Return
}
# dialog_field KEYS PATH: in the dialog now open, KEYS reach the field of the
# file name, which then takes PATH; Return confirms.
dialog_field() {
  wait_until 10 has_other || fail "no dialog"
  local dialog
  dialog=$(other_windows | head -1)
  xdotool windowfocus --sync "$dialog"
  [ -z "$1" ] || xdotool key "$1"
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
  xdotool key Return
  wait_until 20 no_other || fail "the dialog stayed open"
}
page1() { pdftoppm -r 50 -f 1 -l 1 -png -singlefile "$1" "$2"; }

step "Exporter en PDF… as $WORK/exported"
grid_item 1
dialog_field "" "$WORK/exported"
wait_until 20 test -s "$WORK/exported.pdf" || fail "nothing exported as $WORK/exported.pdf"

step "Imprimer… to the file $WORK/printed.pdf"
grid_item 0
# Alt+F: the print dialog's "Fichier de sortie".
dialog_field alt+f "$WORK/printed.pdf"
wait_until 20 test -s "$WORK/printed.pdf" || fail "nothing printed to $WORK/printed.pdf"

step "the same pages as sdk36 pdf"
"$SDK36" pdf "$WORK/grille.sdk" -o "$WORK/a4.pdf"
"$SDK36" pdf "$WORK/grille.sdk" -o "$WORK/letter.pdf" --paper letter
for pdf in exported printed; do
  [ "$(pdfinfo "$WORK/$pdf.pdf" | sed -n 's/^Pages: *//p')" = 1 ] || fail "$pdf.pdf has not one page"
done
pdfinfo "$WORK/exported.pdf" | grep -q '(A4)' || fail "the export is not on A4"
page1 "$WORK/a4.pdf" "$WORK/a4"
page1 "$WORK/letter.pdf" "$WORK/letter"
page1 "$WORK/exported.pdf" "$WORK/exported"
page1 "$WORK/printed.pdf" "$WORK/printed"
cmp "$WORK/exported.png" "$WORK/a4.png" || fail "the exported page differs from sdk36 pdf's"
# The printer's paper is the system's default: A4 or Letter.
if pdfinfo "$WORK/printed.pdf" | grep -q '(letter)'; then paper=letter; else paper=a4; fi
cmp "$WORK/printed.png" "$WORK/$paper.png" || fail "the printed page differs from sdk36 pdf --paper $paper's"
pdftotext "$WORK/printed.pdf" - | grep -q 'Niveau : ' || fail "no level in the printed heading"
echo "PASS (printed on $paper)"

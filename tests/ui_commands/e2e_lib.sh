# What the scripts that drive the real mosalix program under Xvfb share:
# their messages, a poll, the window's start and a click in a cell, a cell
# of a grid file, and empty cells of a puzzle with a symbol each can take.
# Sourced; the script sets APP (the program) and APP_PID.

# E2E_SHOT: where to keep a screenshot of the screen at a failure (ImageMagick's import, when installed).
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${E2E_SHOT:-}" ] && command -v import >/dev/null; then import -window root "$E2E_SHOT" || true; fi
  exit 1
}
step() { echo "-- $*"; }

# wait_until SECONDS COMMAND...: polls the command every 0.1 s.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# start ARGS...: the program started with ARGS, its window found (WID) and
# placed (WX, WY). The menu bar's height is taken from the first start: a
# window that starts on a game resumed is taller by its status line.
start() {
  "$APP" "$@" &
  APP_PID=$!
  WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Mosalix v1\.8$' | head -1) || fail "no window"
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  WX=$X
  WY=$Y
  : "${MENU_H:=$((HEIGHT - 694))}"
}

# click_cell N: a left click in the middle of cell N (1..1296).
click_cell() {
  local r=$((($1 - 1) / 36)) c=$((($1 - 1) % 36))
  xdotool windowfocus --sync "$WID"
  xdotool mousemove $((WX + 2 + 19 * c + 2 * (c / 6) + 8)) $((WY + MENU_H + 2 + 18 * r + 2 * (r / 6) + 8)) click 1
  sleep 0.2
}

# cell_in FILE N: the symbol of cell N (1..1296) in a grid or game file.
cell_in() { sed -n "$((($2 - 1) / 36 + 1))p" "$1" | tr -d '\r' | cut -c$((($2 - 1) % 36 + 1)); }

# open_cells FILE COUNT: COUNT empty cells of the grid in FILE, in cell order,
# each in another row, column and box than those before it, and each with a
# symbol its row, column and box lack: "N1 S1 N2 S2 …" on one line, or
# nothing when there are not COUNT such cells.
open_cells() {
  awk -v want="$2" '
    { line[NR] = $0 }
    END {
      symbols = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
      found = 0
      for (n = 0; n < 1296 && found < want; n++) {
        r = int(n / 36); c = n % 36; b = int(r / 6) * 6 + int(c / 6)
        if (substr(line[r + 1], c + 1, 1) != " ") continue
        apart = 1
        for (k = 0; k < found; k++) if (r == rows[k] || c == cols[k] || b == boxes[k]) apart = 0
        if (!apart) continue
        for (s = 1; s <= 36; s++) {
          ch = substr(symbols, s, 1); ok = 1
          for (i = 0; i < 36 && ok; i++) {
            if (substr(line[r + 1], i + 1, 1) == ch) ok = 0
            if (substr(line[i + 1], c + 1, 1) == ch) ok = 0
            br = int(r / 6) * 6 + int(i / 6); bc = int(c / 6) * 6 + i % 6
            if (substr(line[br + 1], bc + 1, 1) == ch) ok = 0
          }
          if (!ok) continue
          out = out (found ? " " : "") (n + 1) " " ch
          rows[found] = r; cols[found] = c; boxes[found] = b; found++
          break
        }
      }
      if (found == want) print out
    }' <(tr -d '\r' <"$1")
}

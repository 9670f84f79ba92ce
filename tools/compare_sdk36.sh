#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs two sdk36 binaries on the same grids and commands and compares every
# output byte for byte: standard output, standard error and exit status of
# hint, explain, check, rate and solve (text and --json), of the help texts,
# of generate at every level (whose puzzles are then hinted, explained and
# rated too), and the text of the PDF booklets (pdftotext, when installed).
# For a change that must not change what sdk36 says.
#
#   tools/compare_sdk36.sh OLD_SDK36 NEW_SDK36 [GRID_FOLDER...]
#
# GRID_FOLDER defaults to tests/grids and tests/grids/bench36. Exit status 0
# when every output is equal, 1 when one differs (the differences are shown).
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 OLD_SDK36 NEW_SDK36 [GRID_FOLDER...]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
folders=("$@")
[[ ${#folders[@]} -gt 0 ]] || folders=("$root/tests/grids" "$root/tests/grids/bench36")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The grids: the folders' .sdk files, a few made from them (givens in
# conflict in a row, a column and a box; a file that is no grid), and one
# puzzle of each level with its seed.
mkdir -p "$work/grids"
n=0
for folder in "${folders[@]}"; do
  for grid in "$folder"/*.sdk; do
    [[ -e $grid ]] || continue
    n=$((n + 1))
    cp "$grid" "$work/grids/$(printf '%03d' $n)-$(basename "$grid")"
  done
done
small="$root/tests/grids/small-10.sdk"
# Row 1's second cell takes the first cell's symbol: a conflict in a row and a box.
sed '1s/^\(.\)./\1\1/' "$small" > "$work/grids/conflict-row.sdk"
# Row 2's first cell takes row 1's first symbol: a column and a box.
first=$(head -c 1 "$small")
sed "2s/^./$first/" "$small" > "$work/grids/conflict-column.sdk"
printf 'pas une grille\r\n' > "$work/grids/not-a-grid.sdk"
for level in facile moyen difficile expert extrême; do
  "$old" generate --level "$level" --seed 7 -o "$work/grids/level-$level.sdk" 2> /dev/null
done

run() {  # run BINARY OUT_FOLDER NAME ARGS...: stdout, stderr and status of one call
  local binary=$1 out=$2 name=$3
  shift 3
  local status=0
  (cd "$work" && "$binary" "$@" > "$out/$name.out" 2> "$out/$name.err") || status=$?
  echo "$status" > "$out/$name.status"
}

outputs() {  # outputs BINARY OUT_FOLDER
  local binary=$1 out=$2
  mkdir -p "$out"
  run "$binary" "$out" help --help
  run "$binary" "$out" version --version
  run "$binary" "$out" no-command
  run "$binary" "$out" bad-command frobnicate
  for command in run solve check rate hint explain generate pdf; do
    run "$binary" "$out" "help-$command" "$command" --help
    run "$binary" "$out" "bad-option-$command" "$command" --frobnicate
  done
  local grid name
  for grid in "$work"/grids/*.sdk; do
    name=$(basename "$grid" .sdk)
    for command in hint explain; do
      run "$binary" "$out" "$name.$command" "$command" "grids/$name.sdk"
      run "$binary" "$out" "$name.$command.json" "$command" "grids/$name.sdk" --json
    done
    for command in check rate; do
      run "$binary" "$out" "$name.$command" "$command" "grids/$name.sdk" --threads 1
      run "$binary" "$out" "$name.$command.json" "$command" "grids/$name.sdk" --json --threads 1
    done
    run "$binary" "$out" "$name.solve" solve "grids/$name.sdk" --threads 1
    run "$binary" "$out" "$name.run" run "grids/$name.sdk" --trace
  done
  for level in facile moyen difficile expert extrême; do
    run "$binary" "$out" "generate-$level" generate --level "$level" --seed 7
  done
  if command -v pdftotext > /dev/null; then
    run "$binary" "$out" pdf pdf grids/*.sdk --solutions -o "$out/booklet.pdf"
    if [[ -e $out/booklet.pdf ]]; then
      pdftotext "$out/booklet.pdf" "$out/booklet.txt"
      rm "$out/booklet.pdf"
    fi
  fi
}

normalize() {  # the times measured differ from run to run: they are replaced by T
  find "$1" -type f -exec sed -i -E \
    -e 's/"seconds":[0-9.e+-]+/"seconds":T/g' \
    -e 's/[0-9]+([.,][0-9]+)? (s|ms)\b/T \2/g' {} +
}

outputs "$old" "$work/old"
outputs "$new" "$work/new"
normalize "$work/old"; normalize "$work/new"
count=$(find "$work/old" -type f | wc -l)
if diff -r "$work/old" "$work/new"; then
  echo "equal: $count outputs of $(ls "$work/grids" | wc -l) grids"
else
  echo "DIFFERENT (above) among $count outputs" >&2
  exit 1
fi

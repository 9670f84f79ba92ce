#!/usr/bin/env bash
# The MIME types of grid and game files as a desktop sees them:
# update-mime-database builds a scratch database from freedesktop.org's types
# and ours, without a word of complaint, and the database knows *.sdk and
# *.sdkp (any case) as our two types, kinds of text/plain, with their French
# and English comments.
#
#   mime_database_check.sh PATH/TO/mosalix-mime.xml
set -euo pipefail
xml=${1:?usage: mime_database_check.sh MIME-XML}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$xml" "$work/mime/packages/"
# (In the search path, so that the tool does not warn that it is not.)
complaints=$(XDG_DATA_DIRS=$work update-mime-database "$work/mime" 2>&1) || fail "update-mime-database: $complaints"
[ -z "$complaints" ] || fail "update-mime-database: $complaints"

# check_type TYPE EXTENSION ENGLISH FRENCH: the database knows *.EXTENSION
# (any case, and no other type claims it) as TYPE, a kind of text/plain
# without magic, with these comments.
check_type() {
  local type=$1 extension=$2
  grep -qx "50:$type:\*\.$extension" "$work/mime/globs2" || fail "no *.$extension glob for $type in globs2"
  grep -i "\*\.$extension\$" "$work/mime/globs2" | grep -v ":$type:" && fail "*.$extension also claimed by another type"
  grep -qx "$type text/plain" "$work/mime/subclasses" || fail "$type is not a sub-class of text/plain"
  grep -q "$type" "$work/mime/magic" && fail "$type has a magic rule"
  local details="$work/mime/$type.xml"
  grep -q "<comment>$3</comment>" "$details" || fail "English comment of $type missing"
  grep -q "<comment xml:lang=\"fr\">$4</comment>" "$details" || fail "French comment of $type missing"
  echo "PASS: $type"
}
check_type application/x-mosalix-grid sdk '36 × 36 sudoku grid' 'grille de sudoku de 36 × 36 cases'
check_type application/x-mosalix-game sdkp 'Mosalix game in progress' 'partie de Mosalix en cours'

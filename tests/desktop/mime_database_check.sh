#!/usr/bin/env bash
# The grid files' MIME type as a desktop sees it: update-mime-database builds
# a scratch database from freedesktop.org's types and ours, without a word of
# complaint, and the database knows *.sdk (any case) as our type, a kind of
# text/plain, with its French and English comments.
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

type=application/x-mosalix-grid
grep -qx "50:$type:\*\.sdk" "$work/mime/globs2" || fail "no *.sdk glob for $type in globs2"
grep -i '\*\.sdk' "$work/mime/globs2" | grep -v ":$type:" && fail "*.sdk also claimed by another type"
grep -qx "$type text/plain" "$work/mime/subclasses" || fail "$type is not a sub-class of text/plain"
grep -q "$type" "$work/mime/magic" && fail "$type has a magic rule"
details="$work/mime/$type.xml"
grep -q '<comment>36 × 36 sudoku grid</comment>' "$details" || fail "English comment missing"
grep -q '<comment xml:lang="fr">grille de sudoku de 36 × 36 cases</comment>' "$details" || fail "French comment missing"
echo "PASS: $type"

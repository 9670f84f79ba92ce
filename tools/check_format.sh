#!/usr/bin/env bash
# The format check: every C++ line changed since the commit named in
# tools/format_base must be as clang-format lays it out with .clang-format.
# The lines before that commit are left as they were written (the tree is not
# reformatted for its own sake). Needs git, the history up to that commit and
# clang-format; exit status 77 (a skipped test) when one of them is missing.
#
#   tools/check_format.sh        # shows the changes clang-format would make
#   git clang-format "$(cat tools/format_base)"   # makes them
set -euo pipefail
cd "$(dirname "$0")/.."
base=$(cat tools/format_base)
if ! command -v git-clang-format > /dev/null || ! command -v clang-format > /dev/null; then
  echo "format check skipped: clang-format is not installed (tools/deps.sh installs it)"
  exit 77
fi
if ! git rev-parse --verify -q "$base^{commit}" > /dev/null 2>&1; then
  echo "format check skipped: commit $base is not in this clone's history"
  exit 77
fi
out=$(git clang-format --diff --extensions cpp,h "$base" 2>&1 || true)
if grep -q '^diff ' <<< "$out"; then
  echo "$out"
  echo "The lines above are not formatted: git clang-format $base" >&2
  exit 1
fi
echo "format check: the lines changed since $base are formatted"

#!/usr/bin/env bash
# The broad benchmark of the complete solver, from nothing to the report:
# installs the peer programs (Debian's cadical, cryptominisat and clasp),
# builds bench_broad, makes the grids missing from the cache, runs every
# solver on the grids not run yet, and prints the report.
#
#   bench/search/broad.sh [BUILD_DIR] [-- OPTIONS FOR run AND report]
#
# e.g. bench/search/broad.sh build -- --limit 60 --part measure
# The grids and results stay in the cache folder (see bench_broad.cpp), so
# an interrupted run goes on where it stopped. Runs under nice.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/deps.sh
install_missing cadical cryptominisat clasp

build=build
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  build=$1
  shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_broad
bench=$build/bench/search/bench_broad
nice -n 5 "$bench" generate --jobs "$(nproc)" "$@"
nice -n 5 "$bench" run "$@"
"$bench" report "$@"

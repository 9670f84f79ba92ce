#!/usr/bin/env bash
# Builds the grid-file loader's fuzzer with clang and libFuzzer and runs it for
# the given number of seconds (default 60), on one core.
#   bash fuzz/run.sh SECONDS [extra libFuzzer options]
# Everything it makes goes into fuzz-out/ at the top of the repository: the
# binary, the growing corpus (started from fuzz/corpus) and any crash inputs.
# A crash input replays in the ordinary build, without libFuzzer:
#   build/tests/gridfile/gridfile_fuzz_corpus fuzz-out/artifacts/crash-...
set -euo pipefail
seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
install_missing clang-14 libclang-rt-14-dev
out=$root/fuzz-out
mkdir -p "$out/corpus" "$out/artifacts"
cxx=clang++-14

"$cxx" -std=c++17 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/core" -I"$root/gridfile" \
  "$root/fuzz/load_fuzzer.cpp" "$root/gridfile/gridfile.cpp" \
  "$root/gridfile/store.cpp" "$root/gridfile/file_messages.cpp" \
  "$root/core/memory_grid.cpp" "$root/core/geometry.cpp" \
  -o "$out/load_fuzzer"

cp -n "$root"/fuzz/corpus/* "$out/corpus/" 2>/dev/null || true
cd "$out"
exec ./load_fuzzer corpus \
  -dict="$root/fuzz/loader.dict" \
  -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/artifacts/" \
  -max_total_time="$seconds" -print_final_stats=1 "$@"

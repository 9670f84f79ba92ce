#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite once. Usage: tools/sanitize.sh [build folder]
# (build-asan by default). Leaks inside Qt, fontconfig and the X libraries are
# suppressed through tools/lsan.supp; any report about our own code fails
# its test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}" qt6-qpa-plugins libgtest-dev xvfb xauth xdotool x11-utils cadical \
  "${PRINT_TEST_PACKAGES[@]}"
build=${1:-build-asan}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOSALIX_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 1800

#!/usr/bin/env bash
# Builds Mosalix and runs every test: the libraries' tests, the window's tests
# on Qt's offscreen platform, those that need a real X server under Xvfb, and
# the desktop files, manual pages and Debian package through their validators.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}" qt6-qpa-plugins libgtest-dev xvfb xauth xdotool x11-utils cadical \
  "${PRINT_TEST_PACKAGES[@]}" "${DESKTOP_TEST_PACKAGES[@]}" "${FORMAT_CHECK_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOSALIX_FORMAT_CHECK=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600

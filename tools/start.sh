#!/usr/bin/env bash
# Builds Mosalix and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}" qt6-qpa-plugins
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target mosalix
exec build/app/mosalix

#!/bin/bash
# Configures and builds one architecture: build.sh x86_64|i686 [extra cmake args]
# in build/ARCH, or in the folder ZP_BUILD_DIR names; every target, or those
# ZP_BUILD_TARGETS names.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
ARCH="${1:-x86_64}"; shift || true
BUILD="${ZP_BUILD_DIR:-$ROOT/build/$ARCH}"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    set -- -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$ARCH.cmake" "$@"
fi
# Configured on every run: -D options given now apply even to an existing cache.
cmake -S "$ROOT" -B "$BUILD" "$@" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" ${ZP_BUILD_TARGETS:+--target $ZP_BUILD_TARGETS} -- --no-print-directory

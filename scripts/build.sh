#!/bin/bash
# Configures and builds one architecture: build.sh x86_64|i686 [extra cmake args]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
ARCH="${1:-x86_64}"; shift || true
BUILD="$ROOT/build/$ARCH"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    set -- -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$ARCH.cmake" "$@"
fi
# Configured on every run: -D options given now apply even to an existing cache.
cmake -S "$ROOT" -B "$BUILD" "$@" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" -- --no-print-directory

#!/bin/bash
# Configures and builds one architecture: build.sh x86_64|i686 [extra cmake args]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
ARCH="${1:-x86_64}"; shift || true
BUILD="$ROOT/build/$ARCH"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$ARCH.cmake" "$@" >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)" -- --no-print-directory

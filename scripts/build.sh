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
    # Compiler results are cached across build trees and clones of the
    # machine: paths below the checkout are hashed relative to it.
    if command -v ccache >/dev/null; then
        set -- -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
    fi
fi
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
# Configured on every run: -D options given now apply even to an existing cache.
cmake -S "$ROOT" -B "$BUILD" "$@" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" ${ZP_BUILD_TARGETS:+--target $ZP_BUILD_TARGETS} -- --no-print-directory

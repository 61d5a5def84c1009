#!/bin/bash
# Sets the machine up, builds both architectures and runs every test under
# Wine (headless, on a private Xvfb display).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

phase() { echo "test: $1 took $((SECONDS - started)) s"; started=$SECONDS; }
started=$SECONDS
bash "$ROOT/scripts/setup.sh"
phase "the set-up"
# The 32-bit build is the shipping one, compiled without tests; its tests run
# in a build of their own at the end (scripts/test-i686.sh).
bash "$ROOT/scripts/build.sh" i686 -DZP_BUILD_TESTS=OFF
# The test variant: its assistant has the scenario tests' page-call door.
bash "$ROOT/scripts/build.sh" x86_64 -DZP_PAGE_CALL_STANDIN=ON
phase "both builds"

BUILD="$ROOT/build/x86_64"
export WINE_TEST_PREFIX="$BUILD/wineprefix"
DISPLAY_NUM=$(( 90 + RANDOM % 100 ))
Xvfb ":$DISPLAY_NUM" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUM"
cleanup() {
    WINEPREFIX="$WINE_TEST_PREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

cd "$BUILD"
# Programs that share state hold the same ctest RESOURCE_LOCK; the rest run
# side by side.
ctest --output-on-failure --timeout 900 -j"$(nproc)" "$@"
phase "the x86_64 tests"

# The shipped 32-bit build's own tests, under emulation, when the whole set
# runs (arguments pick x86_64 tests only); ZP_I686_LANE=0 leaves them out.
if [ $# -eq 0 ] && [ "${ZP_I686_LANE:-1}" != 0 ]; then
    bash "$ROOT/scripts/test-i686.sh"
fi

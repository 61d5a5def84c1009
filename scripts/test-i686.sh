#!/bin/bash
# The 32-bit lane: runs the tests of the shipped architecture (i686) under the
# 32-bit Wine of an i386 Debian root, every instruction emulated by qemu-i386.
#   test-i686.sh [ctest arguments]   (default: the suites named below)
# Makes the root when it is missing (scripts/i386-root.sh), builds i686 with
# its tests in build/i686-tests (build/i686, the shipped build, has none) and
# runs ctest in one namespace (scripts/i386-ns.sh), so that one wineserver per
# prefix serves every test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build/i686-tests"

# What can differ on 32-bit, as a user meets it: the scenario suite (the
# installer, the installed assistant with the emulator stand-in, the
# uninstaller), the installer and uninstaller programs on their own and in a
# round trip, the assistant's start-up and main window, the window kit
# (callbacks, COM methods and pointer-sized window data), the statistics with
# the machine identity, and the units whose sizes and arithmetic depend on the
# word size (files past 2 and 4 GB, downloads and their ranges, archives).
# Only these programs are built.
#
# Left out: utility_system_tests, whose process tests bound a capture in real
# time (a child must start and write within a 3 s limit, a capture return
# within 5 s), which emulation does not keep. ZP_I686_SUITES="name ..." builds
# and runs others instead.
DEFAULT_SUITES="scenario_tests installer_extract_tests assistant_app_tests assistant_statics_tests
                windowkit_tests utility_http_tests assistant_games_download_tests zip_tests
                installer_program_tests uninstaller_run_tests uninstaller_roundtrip_tests
                assistant_mainframe_tests"
read -r -a SUITES <<<"$(echo ${ZP_I686_SUITES:-$DEFAULT_SUITES})"

phase() { echo "test-i686: $1 took $((SECONDS - started)) s"; started=$SECONDS; }
started=$SECONDS
bash "$ROOT/scripts/i386-root.sh"
phase "the i386 root"
ZP_BUILD_DIR="$BUILD" ZP_BUILD_TARGETS="${SUITES[*]}" bash "$ROOT/scripts/build.sh" i686 -DZP_BUILD_TESTS=ON -DZP_PAGE_CALL_STANDIN=ON
phase "the i686 build with tests"

DISPLAY_NUM=$(( 200 + RANDOM % 600 ))
Xvfb ":$DISPLAY_NUM" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
export DISPLAY=":$DISPLAY_NUM"

cd "$BUILD"
if [ $# -eq 0 ]; then
    regex="${SUITES[*]}"
    set -- -R "^(${regex// /|})\$"
fi
code=0
bash "$ROOT/scripts/i386-ns.sh" --bind "$ROOT" \
    ctest --output-on-failure -j"$(nproc)" "$@" || code=$?
phase "the i686 tests"
exit $code

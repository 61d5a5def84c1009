#!/bin/sh
# Runs a Windows test program under Wine for ctest: wine64, or the Wine that
# ZP_WINE and ZP_WINESERVER name (the i686 build's, cmake/i386/). The
# wineserver and Wine's system processes are started outside ctest's output
# pipes, otherwise ctest waits for them after every test.
export WINEPREFIX="$WINE_TEST_PREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
WINE="${ZP_WINE:-/usr/lib/wine/wine64}"
"${ZP_WINESERVER:-/usr/lib/wine/wineserver}" -p </dev/null >/dev/null 2>&1
"$WINE" cmd /c exit </dev/null >/dev/null 2>&1
# The test's output goes through a file: a Wine process the test happens to
# start first (the desktop, a service) inherits its output and lives as long
# as other tests keep Wine busy, and ctest would wait for it when tests run
# in parallel.
# Standard error stays apart: callers compare a program's standard output.
OUT=$(mktemp)
ERR=$(mktemp)
# A GoogleTest program makes this file as it starts and removes it when all
# its tests have run; one left behind means the program died on the way. A
# stack overflow ends a program under Wine that way: exit code 0 and not a
# word on either output.
UNFINISHED=$(mktemp -u)
TEST_PREMATURE_EXIT_FILE="Z:$UNFINISHED" "$WINE" "$@" >"$OUT" 2>"$ERR"
CODE=$?
# A crash ends in Wine's debugger, which can leave the exit code at 0: the
# crash report on standard error is what tells.
if [ "$CODE" -eq 0 ] && grep -q '^wine: Unhandled' "$ERR"; then CODE=5; fi
if [ -e "$UNFINISHED" ]; then
    echo "wine-run: $1 ended before its tests finished (exit code $CODE)" >>"$ERR"
    [ "$CODE" -eq 0 ] && CODE=5
    rm -f "$UNFINISHED"
fi
cat "$OUT"
cat "$ERR" >&2
rm -f "$OUT" "$ERR"
exit $CODE

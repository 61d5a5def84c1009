#!/bin/bash
# Working set of the assistant after 10 s idle beside notepad's, both started
# together under the same Wine on a private Xvfb display, several rounds;
# prints the medians and the ratio. The web services are not played: the
# assistant's requests fail fast, as on a machine without network.
#   bench-memory.sh [ROUNDS] [DISPLAY_NUMBER]      (after scripts/build.sh x86_64)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build/x86_64"
ROUNDS="${1:-5}"
DISPLAY_NUM="${2:-$(( 100 + RANDOM % 100 ))}"
IDLE_S=10
WORK="$(mktemp -d)"
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64

cmake --build "$BUILD" --target zpmarket zpbench_workingset -- --no-print-directory >/dev/null
bash "$ROOT/scripts/wineprefix.sh" "$WINEPREFIX"
Xvfb ":$DISPLAY_NUM" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUM"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
sleep 1

mib() { sed -n 's/.* working set \([0-9.]*\) MiB.*/\1/p' | head -n1; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
for i in $(seq "$ROUNDS"); do
    "$WINE" "$BUILD/bin/zpmarket.exe" >/dev/null 2>&1 &
    PIDS=($!)
    "$WINE" notepad.exe >/dev/null 2>&1 &
    PIDS+=($!)
    sleep "$IDLE_S"
    ours=$("$WINE" "$BUILD/bin/zpbench_workingset.exe" zpmarket.exe | tr -d '\r' | mib)
    ref=$("$WINE" "$BUILD/bin/zpbench_workingset.exe" notepad.exe | tr -d '\r' | mib)
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    PIDS=()
    [ -n "$ours" ] && [ -n "$ref" ] || { echo "round $i: no working set read" >&2; exit 1; }
    echo "round $i: zpmarket.exe $ours MiB, notepad.exe $ref MiB"
    echo "$ours" >>"$WORK/ours"
    echo "$ref" >>"$WORK/ref"
done
o=$(median <"$WORK/ours")
r=$(median <"$WORK/ref")
printf 'working set after %d s idle: zpmarket.exe %.1f MiB, notepad.exe %.1f MiB, ratio %.2fx\n' \
    "$IDLE_S" "$o" "$r" "$(echo "$o / $r" | bc -l)"

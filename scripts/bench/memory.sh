#!/bin/bash
# Working set of the assistant after 30 s idle beside notepad's, both started
# together under the same Wine on a private Xvfb display, several rounds;
# prints the medians and the ratio, and the processor time each spent in the
# last 5 s of the idle time (the assistant's window shows its page-loading
# animation then, since no page server answers). The web services are not played: the
# assistant's requests fail fast, as on a machine without network.
#   bash scripts/bench/memory.sh [ROUNDS] [DISPLAY_NUMBER]      (after scripts/build.sh x86_64)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build/x86_64"
ROUNDS="${1:-5}"
DISPLAY_NUM="${2:-$(( 100 + RANDOM % 100 ))}"
# Past the first online report, 8 s after the start, and its two retries 5 s
# apart (no server answers here): from then on nothing is scheduled for 15
# minutes.
IDLE_S=30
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

# Processor time of a Wine process so far, in clock ticks (user + system).
TICKS=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
mib() { sed -n 's/.* working set \([0-9.]*\) MiB.*/\1/p' | head -n1; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
for i in $(seq "$ROUNDS"); do
    "$WINE" "$BUILD/bin/zpmarket.exe" >/dev/null 2>&1 &
    PIDS=($!)
    "$WINE" notepad.exe >/dev/null 2>&1 &
    PIDS+=($!)
    sleep $(( IDLE_S - 5 ))
    t0_ours=$(cpu_ticks "${PIDS[0]}"); t0_ref=$(cpu_ticks "${PIDS[1]}")
    sleep 5
    idle_ours=$(( $(cpu_ticks "${PIDS[0]}") - t0_ours )); idle_ref=$(( $(cpu_ticks "${PIDS[1]}") - t0_ref ))
    "$WINE" "$BUILD/bin/zpbench_workingset.exe" zpmarket.exe threads | tr -d '\r' >"$WORK/threads.$i" || true
    ours=$(mib <"$WORK/threads.$i")
    ref=$("$WINE" "$BUILD/bin/zpbench_workingset.exe" notepad.exe | tr -d '\r' | mib)
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    PIDS=()
    [ -n "$ours" ] && [ -n "$ref" ] || { echo "round $i: no working set read" >&2; exit 1; }
    ms_ours=$(( idle_ours * 1000 / TICKS )); ms_ref=$(( idle_ref * 1000 / TICKS ))
    echo "round $i: zpmarket.exe $ours MiB, $ms_ours ms processor, $(sed -n 's/ *\([0-9]*\) threads/\1 threads/p' "$WORK/threads.$i"); notepad.exe $ref MiB, $ms_ref ms processor"
    echo "$ours" >>"$WORK/ours"
    echo "$ref" >>"$WORK/ref"
    echo "$ms_ours" >>"$WORK/ours.cpu"
    echo "$ms_ref" >>"$WORK/ref.cpu"
done
o=$(median <"$WORK/ours")
r=$(median <"$WORK/ref")
printf 'working set after %d s idle: zpmarket.exe %.1f MiB, notepad.exe %.1f MiB, ratio %.2fx\n' \
    "$IDLE_S" "$o" "$r" "$(echo "$o / $r" | bc -l)"
printf 'processor time in the last 5 s of it: zpmarket.exe %d ms, notepad.exe %d ms\n' \
    "$(median <"$WORK/ours.cpu")" "$(median <"$WORK/ref.cpu")"

#!/bin/bash
# Load and save of a 10,000-game "gamelist.xml": the game model on zputility
# beside the same work done with pugixml, alternating in one run, under the
# same Wine. Each program run reports the median of its own rounds; this
# prints the medians over all runs and the ratios.
#   bash scripts/bench/gamelist.sh [RUNS]      (after scripts/build.sh x86_64)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build/x86_64"
RUNS="${1:-5}"
PUGI="$BUILD/pugixml"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The reference is compiled from Debian's source package into this build tree
# only (deb-src is set up by scripts/setup.sh).
if [ ! -f "$PUGI/pugixml.cpp" ]; then
    (cd "$WORK" && apt-get source --download-only pugixml >/dev/null 2>&1)
    tar -xf "$(ls "$WORK"/pugixml_*.orig.tar.* | head -n1)" -C "$WORK"
    mkdir -p "$PUGI"
    cp "$WORK"/pugixml-*/src/pugixml.cpp "$WORK"/pugixml-*/src/pugixml.hpp "$WORK"/pugixml-*/src/pugiconfig.hpp "$PUGI/"
fi
cmake -S "$ROOT" -B "$BUILD" -DZP_PUGIXML_SRC="$PUGI" >/dev/null
cmake --build "$BUILD" --target zpbench_gamelist zpbench_gamelist_pugixml -- --no-print-directory >/dev/null
bash "$ROOT/scripts/wineprefix.sh" "$WINEPREFIX"

DATA="$WORK/data"
mkdir -p "$DATA"
WIN_DATA="Z:$(echo "$DATA" | tr / '\\')"
# The first run writes the file both programs read; it also warms Wine.
/usr/lib/wine/wine64 "$BUILD/bin/zpbench_gamelist.exe" "$WIN_DATA" | tr -d '\r' | head -n1

# field OP wall|cpu: one figure of a program's line.
field() {
    if [ "$2" = wall ]; then sed -n "s/.* $1 median \([0-9.]*\) ms.*/\1/p"
    else sed -n "s/.* $1 median [0-9.]* ms cpu \([0-9.]*\) ms.*/\1/p"; fi
}
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
for i in $(seq "$RUNS"); do
    ours=$(/usr/lib/wine/wine64 "$BUILD/bin/zpbench_gamelist.exe" "$WIN_DATA" | tr -d '\r' | grep '^zputility')
    ref=$(/usr/lib/wine/wine64 "$BUILD/bin/zpbench_gamelist_pugixml.exe" "$WIN_DATA" | tr -d '\r')
    echo "run $i: $ours"
    echo "run $i: $ref"
    for op in load save; do
        for clock in wall cpu; do
            echo "$ours" | field $op $clock >>"$WORK/ours.$op.$clock"
            echo "$ref" | field $op $clock >>"$WORK/ref.$op.$clock"
        done
    done
done

# Wall time is what the user waits; CPU time is the steadier figure when the
# machine is busy with other work.
for op in load save; do
    for clock in wall cpu; do
        o=$(median <"$WORK/ours.$op.$clock")
        r=$(median <"$WORK/ref.$op.$clock")
        printf '%s (%s): zputility %.1f ms, pugixml %.1f ms, ratio %.2fx\n' "$op" "$clock" "$o" "$r" \
            "$(echo "$o / $r" | bc -l)"
    done
done

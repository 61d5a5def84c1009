#!/bin/bash
# Extraction of the installer's real payload: the installer's extractor under
# Wine beside Debian's 7zz (one thread) on Linux, the same archive, in the same
# run; every extracted byte is compared with the build's files.
#   bash scripts/bench/installer.sh [ROUNDS]      (after scripts/build.sh x86_64)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build/x86_64"
ROUNDS="${1:-9}"
ARCHIVE="$BUILD/payload/payload.7z"
FILES="$BUILD/payload/files"
WORK="$(mktemp -d)"
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'rm -rf "$WORK"' EXIT

cmake --build "$BUILD" --target zpbench_installer >/dev/null
bash "$ROOT/scripts/wineprefix.sh" "$WINEPREFIX"
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

verify() {
    for f in "$FILES"/*; do
        cmp -s "$f" "$1/$(basename "$f")" || { echo "$(basename "$f") differs in $1" >&2; exit 1; }
    done
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "payload: $(stat -c %s "$ARCHIVE") bytes packed, $(cat "$FILES"/* | wc -c) bytes in $(ls "$FILES" | wc -l) files"

# 7zz: one warm-up, then the rounds.
7zz x -mmt=1 -y -bd -bso0 -o"$WORK/7zz" "$ARCHIVE"
for _ in $(seq "$ROUNDS"); do
    rm -rf "$WORK/7zz"
    start=$(date +%s%N)
    7zz x -mmt=1 -y -bd -bso0 -o"$WORK/7zz" "$ARCHIVE"
    echo $(( ($(date +%s%N) - start) / 1000 ))
done >"$WORK/7zz.times"
verify "$WORK/7zz"

# The extractor: the process starts once, the rounds run inside it (the
# installer extracts once per run, so Wine's start-up is not part of it).
/usr/lib/wine/wine64 "$BUILD/bin/zpbench_installer.exe" "$(winpath "$ARCHIVE")" "$(winpath "$WORK/zp")" \
    "$((ROUNDS + 1))" | tr -d '\r' >"$WORK/zp.out"
verify "$WORK/zp"
tail -n +2 "$WORK/zp.out" | grep '^round' | awk '{print int($3 * 1000)}' >"$WORK/zp.times"

zz=$(median <"$WORK/7zz.times")
zp=$(median <"$WORK/zp.times")
printf '7zz x -mmt=1     median %.1f ms (%d rounds)\n' "$(echo "$zz / 1000" | bc -l)" "$ROUNDS"
printf 'extractArchive   median %.1f ms (%d rounds, under Wine)\n' "$(echo "$zp / 1000" | bc -l)" "$ROUNDS"
printf 'ratio extractArchive / 7zz = %.2f\n' "$(echo "$zp / $zz" | bc -l)"

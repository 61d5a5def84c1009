#!/bin/bash
# Times "aapt dump badging" of our aapt.exe under Wine beside Debian's aapt
# running natively on the same APKs, and an empty console program under the
# same Wine for the cost of starting a process there. Medians of ROUNDS runs
# each, interleaved; our time less the start cost is compared with aapt's.
#
#   bash scripts/bench/aapt.sh [ROUNDS]      (after scripts/build.sh x86_64)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build/x86_64"
ROUNDS="${1:-15}"
OURS="$BUILD/bin/aapt.exe"
EMPTY="$BUILD/bin/zpbench_empty.exe"
[ -x "$(command -v aapt)" ] || { echo "Debian's aapt is missing: run scripts/setup.sh"; exit 1; }
[ -f "$OURS" ] && [ -f "$EMPTY" ] || { echo "build first: bash scripts/build.sh x86_64"; exit 1; }

export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || bash "$ROOT/scripts/wineprefix.sh" "$WINEPREFIX"
# A running wineserver, as for the tests; its start is no part of a run.
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 || true
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true

# ms COMMAND...: wall time of one run in milliseconds (output discarded).
ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

APKS=("$ROOT"/tests/fixtures/apk/*.apk)
[ -f /usr/share/android-framework-res/framework-res.apk ] && APKS+=(/usr/share/android-framework-res/framework-res.apk)

TIMES="$(mktemp -d)"
trap 'rm -rf "$TIMES"' EXIT
printf '%-40s %9s %9s %9s %11s %7s\n' "APK" "aapt ms" "ours ms" "start ms" "ours-start" "ratio"
for apk in "${APKS[@]}"; do
    : > "$TIMES"/native; : > "$TIMES"/ours; : > "$TIMES"/empty
    ms aapt dump badging "$apk" >/dev/null
    ms /usr/lib/wine/wine64 "$OURS" dump badging "Z:$apk" >/dev/null
    for ((i = 0; i < ROUNDS; i++)); do
        ms aapt dump badging "$apk" >> "$TIMES"/native
        ms /usr/lib/wine/wine64 "$OURS" dump badging "Z:$apk" >> "$TIMES"/ours
        ms /usr/lib/wine/wine64 "$EMPTY" >> "$TIMES"/empty
    done
    native=$(median < "$TIMES"/native)
    ours=$(median < "$TIMES"/ours)
    empty=$(median < "$TIMES"/empty)
    net=$((ours - empty))
    ratio=$(awk -v a="$net" -v b="$native" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }')
    printf '%-40s %9d %9d %9d %11d %7s\n' "$(basename "$apk")" "$native" "$ours" "$empty" "$net" "$ratio"
done

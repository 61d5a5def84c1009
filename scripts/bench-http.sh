#!/bin/bash
# Download throughput of a 200 MB file from the local stand-in: curl on Linux
# beside the utility's downloaders under Wine, in the same run.
#   bench-http.sh [SIZE_MB]      (after scripts/build.sh x86_64)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build/x86_64"
SIZE_MB="${1:-200}"
WORK="$(mktemp -d)"
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    sh "$ROOT/tests/fakes/webstub.sh" stop "$WORK/stub"
    rm -rf "$WORK"
}
trap cleanup EXIT

bash "$ROOT/scripts/wineprefix.sh" "$WINEPREFIX"
mkdir -p "$WORK/stub/root"
head -c "$((SIZE_MB * 1024 * 1024))" /dev/urandom >"$WORK/stub/root/bench.bin"
sh "$ROOT/tests/fakes/webstub.sh" start "$WORK/stub"
URL="http://127.0.0.1:$(cat "$WORK/stub/port")/bench.bin"
WIN_OUT="Z:$(echo "$WORK/out.bin" | tr / '\\')"

# Warm the page cache and Wine before measuring.
curl -s -o /dev/null "$URL"
/usr/lib/wine/wine64 "$BUILD/bin/zpbench_http.exe" file "$URL" "$WIN_OUT" >/dev/null

curl_rate=$(curl -s -o "$WORK/curl.bin" -w '%{speed_download}' "$URL")
cmp -s "$WORK/curl.bin" "$WORK/stub/root/bench.bin" || { echo "curl copy differs" >&2; exit 1; }
rm -f "$WORK/curl.bin"
printf 'curl %d bytes %.1f MB/s\n' "$(stat -c %s "$WORK/stub/root/bench.bin")" "$(echo "$curl_rate / 1000000" | bc -l)"

for mode in file game; do
    line=$(/usr/lib/wine/wine64 "$BUILD/bin/zpbench_http.exe" $mode "$URL" "$WIN_OUT" | tr -d '\r')
    echo "$line"
    cmp -s "$WORK/out.bin" "$WORK/stub/root/bench.bin" || { echo "$mode copy differs" >&2; exit 1; }
    rate=$(echo "$line" | awk '{print $(NF-1)}')
    printf '%s / curl = %.2f\n' "$mode" "$(echo "$rate / ($curl_rate / 1000000)" | bc -l)"
done

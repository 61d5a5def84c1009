#!/bin/bash
# Start-up time of the assistant to its painted main window, beside
# notepad.exe to its window under the same Wine, in alternating rounds:
#   bash scripts/bench/startup.sh [ROUNDS]      (after scripts/build.sh x86_64; needs an X display)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build/x86_64"
ROUNDS="${1:-9}"
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WATCH="$BUILD/bin/zpbench_startwatch.exe"
WINE=/usr/lib/wine/wine64

bash "$ROOT/scripts/wineprefix.sh" "$WINEPREFIX"
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 || true  # already running
# The "exit" choice 1 lets the window's close end the assistant.
SETTING="$BUILD/bin/setting.ini"
if [ -e "$SETTING" ]; then cp "$SETTING" "$SETTING.bench-saved"; fi
printf '[setting]\r\nexit=1\r\n' >"$SETTING"
restore() {
    rm -f "$SETTING"
    if [ -e "$SETTING.bench-saved" ]; then mv "$SETTING.bench-saved" "$SETTING"; fi
}
trap restore EXIT

# Warm the prefix, the page cache and both programs.
"$WINE" "$WATCH" assistantMainWindow "$BUILD/bin/zpmarket.exe" >/dev/null
"$WINE" "$WATCH" Notepad notepad.exe >/dev/null

market=()
notepad=()
for _ in $(seq "$ROUNDS"); do
    market+=("$("$WINE" "$WATCH" assistantMainWindow "$BUILD/bin/zpmarket.exe" | tr -d '\r')")
    notepad+=("$("$WINE" "$WATCH" Notepad notepad.exe | tr -d '\r')")
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
m=$(median "${market[@]}")
n=$(median "${notepad[@]}")
echo "zpmarket.exe to painted main window (ms): ${market[*]}"
echo "notepad.exe to its window (ms):           ${notepad[*]}"
printf 'median zpmarket %.1f ms, notepad %.1f ms, ratio %.2f\n' "$m" "$n" "$(echo "$m / $n" | bc -l)"

#!/bin/bash
# Start-up of the assistant with libraries of 0, 100, 1,000 and 10,000 games
# whose icon addresses cannot be reached (a closed local port): the time to
# the painted main window and to the log's "init tray icon", the working set
# and the thread count 5 s later, and the peak working set. Each run starts
# a copy of the program in a scratch folder with its own "gamelist.xml"; the
# empty library runs beside the others in every round.
#   bash scripts/bench/library.sh [ROUNDS] [DISPLAY_NUMBER]      (after scripts/build.sh x86_64)
# BIN=FOLDER measures the programs of another build's bin folder (kept from
# an earlier commit, say); SIZES="0 100" other library sizes.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build/x86_64"
ROUNDS="${1:-3}"
DISPLAY_NUM="${2:-$(( 200 + RANDOM % 600 ))}"
SIZES="${SIZES:-0 100 1000 10000}"
WORK="$(mktemp -d)"
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64

if [ -z "${BIN:-}" ]; then
    BIN="$BUILD/bin"
    cmake --build "$BUILD" --target zpmarket zpbench_library -- --no-print-directory >/dev/null
fi
bash "$ROOT/scripts/wineprefix.sh" "$WINEPREFIX"
Xvfb ":$DISPLAY_NUM" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUM"
cleanup() {
    kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
sleep 1

# A copy of the program folder; "exit" 1 lets the window's close end it.
APP="$WORK/app"
mkdir -p "$APP"
cp "$BIN"/*.exe "$BIN"/*.dll "$APP"/
printf '[setting]\r\nexit=1\r\n' >"$APP/setting.ini"

write_library() {
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<games>'
        for i in $(seq 1 "$1"); do
            p="com.bench.game$i"
            echo "<game vmIndex=\"0\" gamename=\"游戏 $i\" gameid=\"$i\" installed=\"\" package=\"$p\" activity=\"$p.Main\" url=\"http://127.0.0.1:9/apk/$p.apk\" apkpath=\"\" recvsize=\"100\" totalsize=\"100\" downloaded=\"1\" iconUrl=\"http://127.0.0.1:9/icon/$i.png\"/>"
        done
        echo '</games>'
    } >"$APP/gamelist.xml"
}

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
for round in $(seq "$ROUNDS"); do
    for n in $SIZES; do
        write_library "$n"
        rm -rf "$APP/imagecache"
        line=$("$WINE" "$BIN/zpbench_library.exe" "$APP/zpmarket.exe" 2>/dev/null | tr -d '\r') || line=""
        [ -n "$line" ] || { echo "round $round, $n games: no figures" >&2; continue; }
        echo "round $round, $n games: $line"
        echo "$line" >>"$WORK/$n"
    done
done

echo
echo "| games | to window ms | to tray ms | tray / empty | working set MiB | above empty MiB | peak MiB | threads |"
echo "|---|---|---|---|---|---|---|---|"
col() { awk -v c="$2" '{print $c}' "$WORK/$1" | median; }
tray0=$(col 0 2)
ws0=$(col 0 3)
for n in $SIZES; do
    [ -s "$WORK/$n" ] || continue
    tray=$(col "$n" 2)
    ws=$(col "$n" 3)
    printf '| %s | %s | %s | %.2f | %s | %.1f | %s | %s |\n' "$n" "$(col "$n" 1)" "$tray" \
        "$(echo "$tray / $tray0" | bc -l)" "$ws" "$(echo "$ws - $ws0" | bc -l)" "$(col "$n" 4)" "$(col "$n" 5)"
done

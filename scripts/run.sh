#!/bin/bash
# Sets the machine up, builds the assistant and runs it under Wine.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh" x86_64

BUILD="$ROOT/build/x86_64"
# A prefix of its own: the tests' prefix holds whatever state the tests left
# (machine identity, settings, registry values) and would show up here.
export WINEPREFIX="$BUILD/run-wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash "$ROOT/scripts/wineprefix.sh" "$WINEPREFIX"

if [ -z "${DISPLAY:-}" ]; then
    Xvfb :99 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=:99
fi

# The three web services are played by the local stand-in, on the port the
# build's default server addresses name.
STUB="$BUILD/run-webstub"
mkdir -p "$STUB/root"
# The first recommended game of the stand-in's feed can be downloaded.
cp "$ROOT/tests/fixtures/apk/io.appium.settings.apk" "$STUB/root/io.appium.settings.apk"
cp "$ROOT/tests/fixtures/images/icon48x40.png" "$STUB/root/icon-io.appium.settings.png"
python3 "$ROOT/tests/fakes/webstub.py" --root "$STUB/root" --port 18080 --log "$STUB/requests.log" \
    </dev/null >"$STUB/stdout.log" 2>"$STUB/stderr.log" &
STUB_PID=$!
cleanup() {
    kill "$STUB_PID" 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
echo "zpmarket: web services stand-in on http://127.0.0.1:18080 (requests: $STUB/requests.log)"

APPDATA_UNIX="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming"
echo "zpmarket: log at $APPDATA_UNIX/Morlex2/log/zpassistant.log"
/usr/lib/wine/wine64 "$BUILD/bin/zpmarket.exe" "$@"

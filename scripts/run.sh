#!/bin/bash
# The product as a user meets it: sets the machine up, builds, lays out the
# web stand-in's game-center catalogue, installs the emulator stand-in
# through its installer and the assistant through zpmkinstall.exe into a Wine
# prefix of its own, starts the installed assistant and runs until its window
# is closed. Arguments go to the assistant (for example apk=PATH).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

bash "$ROOT/scripts/setup.sh"
# The tests' build of the same folder has the page-call door; the demo not.
bash "$ROOT/scripts/build.sh" x86_64 -DZP_PAGE_CALL_STANDIN=OFF

BUILD="$ROOT/build/x86_64"
WINE=/usr/lib/wine/wine64
# A prefix of its own: the tests' prefix holds whatever state the tests left
# (machine identity, settings, registry values) and would show up here.
export WINEPREFIX="$BUILD/run-wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash "$ROOT/scripts/wineprefix.sh" "$WINEPREFIX"

if [ -z "${DISPLAY:-}" ]; then
    n=99
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    echo "zpmarket: no display, running on Xvfb $DISPLAY"
fi

# The three web services are played by the local stand-in, on the port the
# build's default server addresses name, with its game-center catalogue.
STUB="$BUILD/run-webstub"
mkdir -p "$STUB/root"
python3 "$ROOT/tests/fakes/catalogue.py" "$STUB/root" http://127.0.0.1:18080
# The first recommended game of the stand-in's feed can be downloaded.
cp "$ROOT/tests/fixtures/apk/io.appium.settings.apk" "$STUB/root/io.appium.settings.apk"
cp "$ROOT/tests/fixtures/images/icon48x40.png" "$STUB/root/icon-io.appium.settings.png"
python3 "$ROOT/tests/fakes/webstub.py" --root "$STUB/root" --port 18080 --log "$STUB/requests.log" \
    </dev/null >"$STUB/stdout.log" 2>"$STUB/stderr.log" &
STUB_PID=$!
cleanup() {
    kill "$STUB_PID" 2>/dev/null || true
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT
echo "zpmarket: web services stand-in on http://127.0.0.1:18080 (requests: $STUB/requests.log)"

# The emulator stand-in, installed by its own installer into the user's
# local application data, as the assistant's emulator download would.
"$WINE" "$BUILD/fakes/emulator/zpplayer_install.exe" -silence -assistant </dev/null >/dev/null 2>&1
echo "zpmarket: emulator stand-in installed"

# The assistant, installed by the real installer from the build's payload.
# Under Wine the installer's own choice of a drive falls on Z:, the Linux
# root (C: fails its hot-plug query; Z: cannot be opened and so stays in the
# running): the folder is set where an earlier installation would have
# registered it.
"$WINE" reg query 'HKCU\Software\Morlex\zpassistant' /v InstallDir </dev/null >/dev/null 2>&1 ||
    "$WINE" reg add 'HKCU\Software\Morlex\zpassistant' /v InstallDir /t REG_SZ /d 'C:\Morlex\assistant\' /f \
        </dev/null >/dev/null 2>&1
"$WINE" "$BUILD/bin/zpmkinstall.exe" --silence </dev/null >/dev/null 2>&1 || {
    echo "zpmarket: the installer failed (exit $?)" >&2
    exit 1
}
FOLDER=$("$WINE" reg query 'HKCU\Software\Morlex\zpassistant' /v InstallDir </dev/null 2>/dev/null |
    tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')
[ -n "$FOLDER" ] || { echo "zpmarket: the installer registered no install folder" >&2; exit 1; }
echo "zpmarket: installed into $FOLDER ($("$WINE" winepath -u "$FOLDER" 2>/dev/null))"

APPDATA_UNIX="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming"
LOG="$APPDATA_UNIX/Morlex2/log/zpassistant.log"
SHOT="$BUILD/run-screenshot.png"
echo "zpmarket: log at $LOG (UTF-16: iconv -f UTF-16 -t UTF-8 to read it)"
rm -f "$SHOT"

# Without arguments the user opens an APK from the downloads folder, as a
# double click does through the ".apk" file type the installer registered:
# the assistant opens on its local games with the game and installs it into
# the emulator stand-in.
ARGS=("$@")
if [ ${#ARGS[@]} -eq 0 ]; then
    DOWNLOADS="$WINEPREFIX/drive_c/users/$(whoami)/Downloads"
    mkdir -p "$DOWNLOADS"
    cp "$ROOT/tests/fixtures/apk/io.appium.android.apis.apk" "$DOWNLOADS/"
    ARGS=("apk=C:\\users\\$(whoami)\\Downloads\\io.appium.android.apis.apk")
fi
"$WINE" "${FOLDER}zpmarket.exe" "${ARGS[@]}" &
MARKET_PID=$!

# The screenshot, once the main window is up and painted.
TITLE="澄枫手游助手"
for _ in $(seq 120); do
    if WINDOW=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$TITLE\"" | awk '{print $1; exit}') &&
        [ -n "$WINDOW" ]; then
        sleep 3
        if xwd -silent -id "$WINDOW" | convert xwd:- "$SHOT" 2>/dev/null; then
            echo "zpmarket: screenshot of the main window at $SHOT"
        fi
        break
    fi
    kill -0 "$MARKET_PID" 2>/dev/null || break
    sleep 0.5
done
[ -f "$SHOT" ] || echo "zpmarket: no main window appeared; see the log" >&2
echo "zpmarket: running; close its window to end"
wait "$MARKET_PID" || true

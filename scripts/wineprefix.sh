#!/bin/sh
# Creates the Wine prefix the tests run in (once per build tree) and gives it
# what the programs need: no crash dialog, Chinese glyphs for the skin fonts.
# ZP_WINE and ZP_WINESERVER choose another Wine than wine64 (cmake/i386/).
set -e
PREFIX="$1"
[ -n "$PREFIX" ] || { echo "usage: wineprefix.sh PREFIX" >&2; exit 2; }
[ -f "$PREFIX/.zp-ready" ] && exit 0

export WINEPREFIX="$PREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
W="${ZP_WINE:-/usr/lib/wine/wine64}"
reg() { "$W" reg add "$@" /f </dev/null >/dev/null 2>&1; }

"$W" wineboot -i </dev/null >/dev/null 2>&1
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
for face in '微软雅黑' 'Microsoft YaHei'; do
    reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d 'WenQuanYi Micro Hei'
done
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
    /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei'
"${ZP_WINESERVER:-/usr/lib/wine/wineserver}" -w </dev/null >/dev/null 2>&1 || true
# Wine links the user's desktop and document folders to the Linux home, which
# every prefix on the machine shares: give this prefix folders of its own, so
# that shortcuts the tests write and remove stay inside it.
for user in "$PREFIX"/drive_c/users/*/; do
    for folder in Desktop Documents Downloads Music Pictures Videos; do
        if [ -L "$user$folder" ]; then
            rm "$user$folder"
            mkdir "$user$folder"
        fi
    done
done
touch "$PREFIX/.zp-ready"

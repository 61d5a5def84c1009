#!/bin/sh
# The scenario's own Wine prefix, made new for every run: the product is
# installed into it as into a machine that never had it.
#   prefix.sh start PREFIX   ends the prefix's Wine processes, removes it and
#                            creates it again (scripts/wineprefix.sh)
#   prefix.sh stop PREFIX    ends the prefix's Wine processes
set -e
cmd="$1"; prefix="$2"
[ -n "$prefix" ] || { echo "usage: prefix.sh start|stop PREFIX" >&2; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
WINEPREFIX="$prefix" "${ZP_WINESERVER:-/usr/lib/wine/wineserver}" -k </dev/null >/dev/null 2>&1 || true
case "$cmd" in
start)
    rm -rf "$prefix"
    sh "$here/../../scripts/wineprefix.sh" "$prefix"
    ;;
stop) ;;
*)
    echo "usage: prefix.sh start|stop PREFIX" >&2; exit 2 ;;
esac

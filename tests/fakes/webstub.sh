#!/bin/sh
# Starts or stops the web-service stand-in for ctest fixtures.
#   webstub.sh start STATE_DIR   serves STATE_DIR/root on a free port, written
#                                to STATE_DIR/port; requests are logged to
#                                STATE_DIR/requests.log (statistics endpoints also
#                                to STATE_DIR/received.log), the pid goes to STATE_DIR/pid
#   webstub.sh stop STATE_DIR
set -e
cmd="$1"; dir="$2"
[ -n "$dir" ] || { echo "usage: webstub.sh start|stop STATE_DIR" >&2; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
case "$cmd" in
start)
    mkdir -p "$dir/root"
    if [ -f "$dir/pid" ]; then kill "$(cat "$dir/pid")" 2>/dev/null || true; fi
    rm -f "$dir/port" "$dir/pid" "$dir/requests.log" "$dir/received.log"
    python3 "$here/webstub.py" --root "$dir/root" --port-file "$dir/port" --log "$dir/requests.log" \
        --received "$dir/received.log" \
        </dev/null >/dev/null 2>"$dir/stderr.log" &
    echo $! >"$dir/pid"
    i=0
    while [ ! -s "$dir/port" ]; do
        i=$((i + 1))
        [ $i -le 100 ] || { echo "webstub did not start" >&2; cat "$dir/stderr.log" >&2; exit 1; }
        sleep 0.1
    done
    ;;
stop)
    if [ -f "$dir/pid" ]; then kill "$(cat "$dir/pid")" 2>/dev/null || true; rm -f "$dir/pid"; fi
    ;;
*)
    echo "usage: webstub.sh start|stop STATE_DIR" >&2; exit 2 ;;
esac

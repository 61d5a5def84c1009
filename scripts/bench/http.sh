#!/bin/bash
# Download throughput in one run: a SIZE_MB file served by nginx (Debian's
# nginx-light, run as our own process on 127.0.0.1), fetched by curl on Linux,
# by a minimal WinINet client reading 1 MB per call (the reference, also run on
# a thread started for it) and by each of the utility's downloaders and
# connection kinds under Wine, for ROUNDS rounds. Prints the median MB/s of
# each, its ratio to curl, to the reference and to the reference run the same
# way (on a worker thread for the downloaders that start one), and the median
# processor time of the Windows programs.
#   bash scripts/bench/http.sh [SIZE_MB] [ROUNDS]      (after scripts/build.sh x86_64)
# ZP_BENCH_MODES="ref tcp" times only those of the Windows clients.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build/x86_64"
SIZE_MB="${1:-200}"
ROUNDS="${2:-9}"
MODES=(${ZP_BENCH_MODES:-ref refthread file ex game tcp})
BENCH="$BUILD/bin/zpbench_http.exe"
[ -f "$BENCH" ] || { echo "build first: scripts/build.sh x86_64" >&2; exit 1; }

# The server is the benchmark's own dependency, not the tests'.
if ! [ -x /usr/sbin/nginx ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nginx-light curl >/dev/null
fi

WORK="$(mktemp -d)"
NGINX_PID=""
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    if [ -n "$NGINX_PID" ]; then kill "$NGINX_PID" 2>/dev/null || true; wait "$NGINX_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

bash "$ROOT/scripts/wineprefix.sh" "$WINEPREFIX"
mkdir -p "$WORK/root" "$WORK/nginx/logs" "$WORK/nginx/tmp"
head -c "$((SIZE_MB * 1024 * 1024))" /dev/urandom >"$WORK/root/bench.bin"
# Started as root, nginx serves files as "nobody".
chmod 755 "$WORK" "$WORK/root"
chmod 644 "$WORK/root/bench.bin"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$WORK/nginx/nginx.conf" <<CONF
worker_processes 1;
pid nginx.pid;
error_log logs/error.log;
events { worker_connections 64; }
http {
    access_log off;
    sendfile on;
    client_body_temp_path tmp;
    proxy_temp_path tmp;
    fastcgi_temp_path tmp;
    uwsgi_temp_path tmp;
    scgi_temp_path tmp;
    server { listen 127.0.0.1:$PORT; root $WORK/root; }
}
CONF
/usr/sbin/nginx -p "$WORK/nginx/" -c nginx.conf -g 'daemon off;' </dev/null >/dev/null 2>&1 &
NGINX_PID=$!
URL="http://127.0.0.1:$PORT/bench.bin"
for _ in $(seq 50); do curl -sfI "$URL" >/dev/null 2>&1 && break; sleep 0.1; done
curl -sfI "$URL" >/dev/null || { echo "nginx did not start" >&2; cat "$WORK/nginx/logs/error.log" >&2; exit 1; }

OUT="$WORK/out.bin"
WIN_OUT="Z:$(echo "$OUT" | tr / '\\')"
# Keeps Wine's server up between the runs, and ends it 30 s after the last.
/usr/lib/wine/wineserver -p30 </dev/null >/dev/null 2>&1 || true

# One download under Wine; prints MB/s after checking the copy, and keeps the
# program's processor time in CPU.
declare -A CPU
run_wine() {
    local line
    line=$(timeout 300 /usr/lib/wine/wine64 "$BENCH" "$1" "$URL" "$WIN_OUT" </dev/null | tr -d '\r')
    [ -n "$line" ] || { echo "$1: the download failed" >&2; exit 1; }
    cmp -s "$OUT" "$WORK/root/bench.bin" || { echo "$1: the copy differs" >&2; exit 1; }
    CPU[$1]+="$(echo "$line" | awk '{for (i = 1; i < NF; ++i) if ($i == "processor") print $(i + 1)}') "
    echo "$line" | awk '{print $(NF-1)}'
}
run_curl() {
    local rate
    rate=$(timeout 300 curl -s -o "$OUT" -w '%{speed_download}' "$URL")
    cmp -s "$OUT" "$WORK/root/bench.bin" || { echo "curl: the copy differs" >&2; exit 1; }
    echo "$rate / 1000000" | bc -l
}

# Warm the page cache, nginx and Wine before measuring.
run_curl >/dev/null
run_wine ref >/dev/null

declare -A RATES
CLIENTS=(curl "${MODES[@]}")
for round in $(seq "$ROUNDS"); do
    # Each round starts with the next client, so no client always runs in
    # the wake of the same one; sync keeps one run's writeback out of the next.
    for i in $(seq 0 $((${#CLIENTS[@]} - 1))); do
        name=${CLIENTS[$(((i + round) % ${#CLIENTS[@]}))]}
        sync
        if [ "$name" = curl ]; then
            RATES[curl]+="$(run_curl) "
        else
            run_wine "$name" >"$WORK/rate"
            RATES[$name]+="$(cat "$WORK/rate") "
        fi
    done
    echo "round $round of $ROUNDS (MB/s):$(for n in "${CLIENTS[@]}"; do printf ' %s %.0f' "$n" "$(echo "${RATES[$n]}" | awk '{print $NF}')"; done)" >&2
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
CURL=$(echo "${RATES[curl]}" | median)
REF=$(echo "${RATES[ref]}" | median)
REF_THREAD=""
[ -n "${RATES[refthread]:-}" ] && REF_THREAD=$(echo "${RATES[refthread]}" | median)
label() {
    case "$1" in
    curl) echo "curl (Linux)" ;;
    ref) echo "reference WinINet 1 MB" ;;
    refthread) echo "reference on a thread" ;;
    file) echo "CHttpDownloader" ;;
    ex) echo "CHttpDownloaderEx" ;;
    game) echo "ZPDownloader" ;;
    tcp) echo "CHttpClient+CTcpHttpConn" ;;
    esac
}
echo "${SIZE_MB} MB from nginx on 127.0.0.1, median of $ROUNDS rounds"
printf '%-26s %10s %8s %8s %8s %12s\n' client "MB/s" "/ curl" "/ ref" "/ alike" "processor s"
for name in "${CLIENTS[@]}"; do
    m=$(echo "${RATES[$name]}" | median)
    cpu="-"
    [ "$name" = curl ] || cpu=$(printf '%.3f' "$(echo "${CPU[$name]}" | median)")
    # The reference run the same way: on a worker thread for the downloaders
    # that start one per download.
    alike=$REF
    case "$name" in curl) alike="" ;; refthread | ex | game) alike=$REF_THREAD ;; esac
    ratio="-"
    [ -n "$alike" ] && ratio=$(printf '%.2f' "$(echo "$m / $alike" | bc -l)")
    printf '%-26s %10.1f %8.2f %8.2f %8s %12s\n' "$(label "$name")" "$m" "$(echo "$m / $CURL" | bc -l)" "$(echo "$m / $REF" | bc -l)" "$ratio" "$cpu"
done

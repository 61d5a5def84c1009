#!/bin/sh
# Starts or stops the TLS stand-in for ctest fixtures: nginx (Debian's
# nginx-light) serving STATE_DIR/root over https, one port per certificate,
# made fresh with openssl on each start by a test CA that is made once per
# state folder (a new CA each run would pile up roots of one name); the keys
# too are made once, RSA keys being slow to make on a busy machine:
#   valid       signed by the test CA, for 127.0.0.1 and localhost
#   wronghost   signed by the test CA, for another host name only
#   expired     signed by the test CA, valid in 2020 only
#   selfsigned  for 127.0.0.1 and localhost, signed by itself
#   unknownca   for 127.0.0.1 and localhost, signed by a CA nobody trusts
# The CA goes to STATE_DIR/ca.der; the fixture "tlsstub" adds it to the test
# prefix's machine root store (tests/helpers/addroot.cpp). The ports are
# written to STATE_DIR/port.<name>; STATE_DIR/root/tls.bin is a 300 KB body.
# Requests are logged to STATE_DIR/nginx/logs/access.log as path and query,
# Range header ("-" for none) and Host header, tab-separated.
#   tlsstub.sh start STATE_DIR
#   tlsstub.sh stop STATE_DIR
set -e
cmd="$1"; dir="$2"
[ -n "$dir" ] || { echo "usage: tlsstub.sh start|stop STATE_DIR" >&2; exit 2; }

stop() {
    if [ -f "$dir/pid" ]; then kill "$(cat "$dir/pid")" 2>/dev/null || true; rm -f "$dir/pid"; fi
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

case "$cmd" in
start)
    stop
    rm -rf "$dir/pki/ca" "$dir/nginx"
    rm -f "$dir"/port.*
    mkdir -p "$dir/pki/ca/new" "$dir/nginx/logs" "$dir/nginx/tmp" "$dir/root"
    pki="$dir/pki"
    cd "$pki"
    quiet() { "$@" >/dev/null 2>&1 || { echo "tlsstub: $* failed" >&2; "$@" >&2; exit 1; }; }
    for name in ca valid wronghost expired selfsigned other-ca unknownca; do
        [ -f $name.key ] || quiet openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out $name.key
    done

    if [ ! -f ca.pem ] || ! openssl x509 -in ca.pem -noout -checkend 86400 >/dev/null; then
        quiet openssl req -x509 -key ca.key -out ca.pem -days 3650 \
            -subj "/CN=Morlex Test Root CA" \
            -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
    fi
    openssl x509 -in ca.pem -outform DER -out "$dir/ca.der"
    : >ca/index.txt
    echo 1000 >ca/serial
    cat >ca.cnf <<CNF
[ca]
default_ca = test
[test]
dir = $pki/ca
database = \$dir/index.txt
new_certs_dir = \$dir/new
serial = \$dir/serial
certificate = $pki/ca.pem
private_key = $pki/ca.key
default_md = sha256
policy = any
unique_subject = no
copy_extensions = copy
[any]
commonName = supplied
CNF
    # name CN SAN [openssl ca date options]
    server_cert() {
        name=$1 cn=$2 san=$3; shift 3
        quiet openssl req -new -key "$name.key" -out "$name.csr" -subj "/CN=$cn" \
            -addext "subjectAltName=$san" -addext extendedKeyUsage=serverAuth
        quiet openssl ca -batch -config ca.cnf -notext -in "$name.csr" -out "$name.pem" "$@"
    }
    server_cert valid 127.0.0.1 "IP:127.0.0.1,DNS:localhost" -days 30
    server_cert wronghost other.example "DNS:other.example" -days 30
    server_cert expired 127.0.0.1 "IP:127.0.0.1,DNS:localhost" \
        -startdate 20200101000000Z -enddate 20201231000000Z
    # The unknown CA signs directly, without a database.
    quiet openssl req -x509 -key other-ca.key -out other-ca.pem -days 30 \
        -subj "/CN=Morlex Unknown CA" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
    quiet openssl req -new -key unknownca.key -out unknownca.csr -subj "/CN=127.0.0.1"
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' >unknownca.ext
    quiet openssl x509 -req -in unknownca.csr -CA other-ca.pem -CAkey other-ca.key -CAcreateserial -days 30 \
        -extfile unknownca.ext -out unknownca.pem
    quiet openssl req -x509 -key selfsigned.key -out selfsigned.pem -days 30 \
        -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost"

    # Bytes that differ at every offset of a short period.
    python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 7 + i // 251) & 255 for i in range(300000)))' \
        >"$dir/root/tls.bin"
    # Started as root, nginx serves files as "nobody".
    chmod 755 "$dir" "$dir/root"
    chmod 644 "$dir/root/tls.bin"

    servers=""
    for name in valid wronghost expired selfsigned unknownca; do
        port=$(free_port)
        echo "$port" >"$dir/port.$name"
        servers="$servers
    server {
        listen 127.0.0.1:$port ssl;
        ssl_certificate $pki/$name.pem;
        ssl_certificate_key $pki/$name.key;
        root $dir/root;
    }"
    done
    cat >"$dir/nginx/nginx.conf" <<CONF
worker_processes 1;
pid nginx.pid;
error_log logs/error.log;
events { worker_connections 64; }
http {
    log_format fields '\$request_uri\t\$http_range\t\$http_host';
    access_log logs/access.log fields;
    client_body_temp_path tmp;
    proxy_temp_path tmp;
    fastcgi_temp_path tmp;
    uwsgi_temp_path tmp;
    scgi_temp_path tmp;
    default_type application/octet-stream;
$servers
}
CONF
    /usr/sbin/nginx -p "$dir/nginx/" -c nginx.conf -g 'daemon off;' </dev/null >/dev/null 2>"$dir/nginx/stderr.log" &
    echo $! >"$dir/pid"
    port=$(cat "$dir/port.valid")
    i=0
    until python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; do
        i=$((i + 1))
        [ $i -le 100 ] || { echo "nginx did not start" >&2; cat "$dir/nginx/stderr.log" "$dir/nginx/logs/error.log" >&2; exit 1; }
        sleep 0.1
    done
    ;;
stop)
    stop ;;
*)
    echo "usage: tlsstub.sh start|stop STATE_DIR" >&2; exit 2 ;;
esac

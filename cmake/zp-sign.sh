#!/bin/sh
# Signs programs and DLLs in place with Authenticode (SHA-256). The signing
# time is given, not the clock's, so that signing the same image with the same
# key gives the same bytes.
#
# Usage: zp-sign.sh CERTIFICATES KEY SIGNING_TIME FILE...
#   CERTIFICATES  PEM: the signing certificate, then the rest of its chain
#   SIGNING_TIME  seconds since 1970
set -eu
certs="$1"; key="$2"; time="$3"; shift 3
for file in "$@"; do
    osslsigncode sign -certs "$certs" -key "$key" -h sha256 -time "$time" \
        -in "$file" -out "$file.signed" >/dev/null
    mv -f "$file.signed" "$file"
done

#!/bin/bash
# Brings a fresh Debian 12 machine to the state the build and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
THIRD="$ROOT/third_party"

PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
          wine64 xvfb xauth x11-apps imagemagick fonts-wqy-microhei 7zip
          googletest rapidjson-dev cmake curl dpkg-dev
          aapt android-framework-res openssl osslsigncode ccache debootstrap nginx-light python3)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The LZMA SDK's C decoder comes from Debian's 7zip source package.
if [ ! -f "$THIRD/lzma/C/LzmaDec.c" ]; then
    if [ ! -f /etc/apt/sources.list.d/zp-deb-src.sources ]; then
        $SUDO tee /etc/apt/sources.list.d/zp-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
        $SUDO apt-get update -qq
    fi
    work="$(mktemp -d)"
    (cd "$work" && apt-get source --download-only 7zip >/dev/null 2>&1)
    orig="$(ls "$work"/7zip_*.orig.tar.* | head -n1)"
    tar -xf "$orig" -C "$work"
    mkdir -p "$THIRD/lzma"
    rm -rf "$THIRD/lzma/C"
    mv "$(find "$work" -mindepth 2 -maxdepth 2 -type d -name C | head -n1)" "$THIRD/lzma/C"
    rm -rf "$work"
fi

# RapidJSON is header-only; the cross build must not see /usr/include as a whole.
mkdir -p "$THIRD/rapidjson/include"
[ -e "$THIRD/rapidjson/include/rapidjson" ] || ln -s /usr/include/rapidjson "$THIRD/rapidjson/include/rapidjson"

echo "setup: ready"

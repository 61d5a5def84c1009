#!/bin/bash
# Checks that the installer we ship (i686) is reproducible: two clean builds
# of one commit, in folders of different names and depths, one after the
# other and under different umasks, must give the same zpmkinstall.exe byte
# for byte. Both sign with one throwaway test publisher, so the signatures are
# compared too. Only the installer and what it packs are built, without tests.
#
# Both builds compile every object anew (CCACHE_RECACHE): a cached object
# would hand the second build the first one's bytes and hide whatever differs
# between two compiles. They still compile through ccache as every build does,
# with its command lines, and leave their objects in the cache.
#
# Usage: repro-check.sh [REVISION]   (default HEAD). It works in a new folder
# below /tmp, removed when the check passes.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
REV="${1:-HEAD}"
WORK="$(mktemp -d /tmp/zp-repro.XXXXXX)"

export CCACHE_RECACHE=1
export SOURCE_DATE_EPOCH="$(git -C "$ROOT" log -1 --format=%ct "$REV")"
sh "$ROOT/tests/fixtures/signing/make-test-signing.sh" --publishers "$WORK/publishers"

build() {  # checkout folder, umask
    rm -rf "$1"
    mkdir -p "$1"
    (umask "$2" && git -C "$ROOT" archive "$REV" | tar -x -C "$1" && cp -a "$ROOT/third_party" "$1/")
    (umask "$2" && ZP_BUILD_TARGETS=zpmkinstall bash "$1/scripts/build.sh" i686 -DZP_BUILD_TESTS=OFF \
        -DZP_SIGN_CERT="$WORK/publishers/publisher-chain.pem" -DZP_SIGN_KEY="$WORK/publishers/publisher.key")
}

start=$SECONDS
build "$WORK/a/zp" 022
first=$SECONDS
build "$WORK/second-build/b/zp" 002
echo "repro-check: first build $((first - start)) s, second $((SECONDS - first)) s"

a="$WORK/a/zp/build/i686"
b="$WORK/second-build/b/zp/build/i686"
sha256sum "$a/bin/zpmkinstall.exe" "$b/bin/zpmkinstall.exe"
if ! cmp -s "$a/bin/zpmkinstall.exe" "$b/bin/zpmkinstall.exe"; then
    echo "repro-check: the two installers differ (builds kept in $WORK); differing payload files:" >&2
    (cd "$a/payload/files" && for f in *; do cmp -s "$f" "$b/payload/files/$f" || echo "  $f" >&2; done)
    exit 1
fi
echo "repro-check: both installers are the same"
rm -rf "$WORK"

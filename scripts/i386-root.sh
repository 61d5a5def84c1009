#!/bin/bash
# Makes the Debian i386 root that runs the 32-bit build under emulation:
# bookworm (so its 32-bit Wine is the 64-bit one's version) with wine32 and the
# Chinese font, and a static qemu-i386 beside it. Idempotent: every stage
# leaves a mark, a complete root is only checked. The root lives outside the
# work tree (default /var/cache/zpmarket/i386-root, ZP_I386_ROOT to change
# it) so that every clone on the machine shares it: it takes minutes to make.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export ZP_I386_ROOT="${ZP_I386_ROOT:-/var/cache/zpmarket/i386-root}"
R="$ZP_I386_ROOT"
CACHE="$(dirname "$R")"
MIRROR="${ZP_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
SUITE=bookworm
# Wine loads the X and font libraries at run time: they are not its
# dependencies without the recommended packages.
PACKAGES=(wine wine32 fonts-wqy-microhei libx11-6 libxext6 libxrender1 libxrandr2 libxi6
          libxcursor1 libxinerama1 libxcomposite1 libxfixes3 libxxf86vm1 libfreetype6
          libfontconfig1 libgnutls30)
DONE="$SUITE ${PACKAGES[*]}"

[ -f "$R/.zp-complete" ] && [ "$(cat "$R/.zp-complete")" = "$DONE" ] && exit 0

mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
flock 9
[ -f "$R/.zp-complete" ] && [ "$(cat "$R/.zp-complete")" = "$DONE" ] && exit 0
start=$SECONDS

# Bookworm's qemu 7.2 hangs as soon as Wine starts; trixie's static qemu-i386
# runs it. Only that one package is fetched, with an apt configuration of its
# own: the machine's sources and packages stay as they are.
QEMU="$CACHE/qemu/usr/bin/qemu-i386"
if [ ! -x "$QEMU" ]; then
    echo "i386-root: fetching qemu-i386"
    apt="$CACHE/apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $MIRROR trixie main" \
        >"$apt/sources.list"
    opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Architecture=amd64 -o APT::Sandbox::User=root)
    apt-get "${opts[@]}" update -qq
    (cd "$apt" && rm -f qemu-user_*.deb && apt-get "${opts[@]}" download -qq qemu-user)
    rm -rf "$CACHE/qemu.new"
    dpkg-deb -x "$apt"/qemu-user_*.deb "$CACHE/qemu.new"
    rm -rf "$CACHE/qemu"
    mv "$CACHE/qemu.new" "$CACHE/qemu"
    rm -rf "$apt"
fi

if [ ! -f "$R/.zp-stage1" ]; then
    echo "i386-root: first stage of $SUITE i386 in $R"
    rm -rf "$R"
    debootstrap --variant=minbase --arch=i386 --foreign "$SUITE" "$R" "$MIRROR" >/dev/null
    # The namespace mounts its own /proc there.
    if [ -L "$R/proc" ]; then rm "$R/proc"; mkdir "$R/proc"; fi
    # No documentation, manual pages or translations: less to unpack under
    # emulation.
    cat >"$R/etc/dpkg/dpkg.cfg.d/01-zp-nodoc" <<'CFG'
path-exclude=/usr/share/doc/*
path-exclude=/usr/share/man/*
path-exclude=/usr/share/info/*
path-exclude=/usr/share/locale/*
CFG
    touch "$R/.zp-stage1"
fi

NS="$ROOT/scripts/i386-ns.sh"
if [ ! -f "$R/.zp-stage2" ]; then
    echo "i386-root: second stage (emulated, a few minutes)"
    # A user namespace makes no device nodes: debootstrap takes it for a
    # container and uses the /dev the namespace binds in.
    bash "$NS" --chroot /usr/bin/env container=lxc /debootstrap/debootstrap --second-stage >/dev/null
    touch "$R/.zp-stage2"
fi

echo "i386-root: installing ${PACKAGES[*]}"
cp /etc/resolv.conf "$R/etc/resolv.conf"
cat >"$R/etc/apt/sources.list" <<SRC
deb $MIRROR $SUITE main
deb $MIRROR $SUITE-updates main
deb http://deb.debian.org/debian-security $SUITE-security main
SRC
bash "$NS" --chroot /bin/sh -c "apt-get update -qq && \
    apt-get install -y -qq --no-install-recommends ${PACKAGES[*]} >/dev/null && apt-get clean"
echo "$DONE" >"$R/.zp-complete"
echo "i386-root: ready in $((SECONDS - start)) s ($(du -sh "$R" | cut -f1))"

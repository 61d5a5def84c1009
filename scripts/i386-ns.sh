#!/bin/bash
# Runs a command where 32-bit (i386) Linux programs work: in a user namespace
# of its own whose private binfmt_misc hands i386 programs to the static
# qemu-i386 beside the i386 root (scripts/i386-root.sh makes both). Nothing is
# registered on the machine, and every process ends with the namespace.
#
#   i386-ns.sh [--chroot] [--bind DIR]... COMMAND [ARG...]
#
# The root gets /proc, /dev, a fresh /tmp and every --bind folder at its own
# path. With --chroot COMMAND runs inside the root with a clean environment
# (DISPLAY and the ZP_ variables kept); without it COMMAND runs on this
# machine's side, in the namespace, with ZP_I386_NS=1, and reaches the root
# through `chroot "$ZP_I386_ROOT"` (cmake/wine-run-i386.sh does).
# The network is shared: servers on 127.0.0.1 and the X server's abstract
# socket are reachable from inside.
set -euo pipefail

export ZP_I386_ROOT="${ZP_I386_ROOT:-/var/cache/zpmarket/i386-root}"
QEMU="${ZP_I386_QEMU:-$(dirname "$ZP_I386_ROOT")/qemu/usr/bin/qemu-i386}"

if [ "${1:-}" = "--inside" ]; then
    shift
    # Wait until the parent has given the namespace its user and group maps.
    until grep -q . /proc/self/gid_map 2>/dev/null; do sleep 0.02; done
    R="$ZP_I386_ROOT"
    chroot=0
    binds=()
    while [ $# -gt 0 ]; do
        case "$1" in
            --chroot) chroot=1; shift ;;
            --bind) binds+=("$2"); shift 2 ;;
            *) break ;;
        esac
    done
    mount -t proc proc "$R/proc"
    mount --rbind /dev "$R/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$R/tmp"
    # The namespace's binfmt_misc lives as long as it is mounted.
    mkdir "$R/tmp/.binfmt"
    mount -t binfmt_misc none "$R/tmp/.binfmt"
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$QEMU"':FP' \
        >"$R/tmp/.binfmt/register"
    for dir in "${binds[@]}"; do
        mkdir -p "$R$dir"
        mount --rbind "$dir" "$R$dir"
    done
    if [ "$chroot" = 1 ]; then
        keep=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
              LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
        while IFS= read -r var; do keep+=("$var"); done < <(env | grep -E '^(DISPLAY|ZP_[A-Z0-9_]*|WINE[A-Z_]*)=' || true)
        exec chroot "$R" /usr/bin/env -i "${keep[@]}" "$@"
    fi
    # This side sees the namespace's processes too.
    mount -t proc proc /proc
    export ZP_I386_NS=1
    exec "$@"
fi

[ -x "$QEMU" ] && [ -d "$ZP_I386_ROOT/usr" ] || {
    echo "i386-ns: no i386 root at $ZP_I386_ROOT (run scripts/i386-root.sh)" >&2
    exit 2
}
exec 3<&0
unshare --user --mount --propagation private --pid --fork --kill-child \
    /bin/bash "$0" --inside "$@" <&3 &
ns=$!
# The namespace's first process ignores signals: ending unshare ends it.
trap 'kill -KILL "$ns" 2>/dev/null' INT TERM
# Root in the namespace is root here; the 64 Ki ids below are the root's users
# (apt's _apt, the packages' system users).
until echo '0 0 65536' 2>/dev/null >"/proc/$ns/uid_map"; do
    kill -0 "$ns" 2>/dev/null || break
    sleep 0.02
done
echo '0 0 65536' 2>/dev/null >"/proc/$ns/gid_map" || true
code=0
wait "$ns" || code=$?
exit $code

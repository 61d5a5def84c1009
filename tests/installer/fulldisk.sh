#!/bin/sh
# A small disk for the installer's full-disk test: a tmpfs a little smaller
# than the unpacked payload, shown to the Wine prefix as drive Q:. Needs root,
# as the developer's and CI's machines run. The mount point lives in the build
# tree; nothing but that mount and that drive link is ever touched.
#   fulldisk.sh mount DIR PREFIX PAYLOAD_FILES SHORT_KB
#   fulldisk.sh unmount DIR PREFIX
set -e
action="$1" dir="$2" prefix="$3"
[ -n "$dir" ] && [ -n "$prefix" ] || { echo "usage: fulldisk.sh mount|unmount DIR PREFIX ..." >&2; exit 2; }
link="$prefix/dosdevices/q:"

unmount() {
    if [ -L "$link" ] && [ "$(readlink "$link")" = "$dir" ]; then
        rm -f "$link"
    fi
    if mountpoint -q "$dir"; then
        umount "$dir"
    fi
}

case "$action" in
mount)
    files="$4" short_kb="$5"
    [ -d "$files" ] && [ -n "$short_kb" ] || { echo "fulldisk.sh mount: payload folder and size needed" >&2; exit 2; }
    unmount  # a mount a killed run left behind
    # What the payload takes on tmpfs: whole 4 KB pages per file.
    need_kb=0
    for f in "$files"/*; do
        need_kb=$((need_kb + ($(stat -c %s "$f") + 4095) / 4096 * 4))
    done
    size_kb=$((need_kb - short_kb))
    [ "$size_kb" -gt 0 ] || { echo "fulldisk.sh: payload of ${need_kb} KB too small" >&2; exit 1; }
    mkdir -p "$dir"
    mount -t tmpfs -o "size=${size_kb}k,mode=0777" tmpfs "$dir"
    [ ! -e "$link" ] && [ ! -L "$link" ] || { echo "fulldisk.sh: $link is already in use" >&2; umount "$dir"; exit 1; }
    ln -s "$dir" "$link"
    echo "drive Q: is a ${size_kb} KB tmpfs; the payload needs ${need_kb} KB"
    ;;
unmount)
    unmount
    ;;
*)
    echo "usage: fulldisk.sh mount|unmount DIR PREFIX ..." >&2
    exit 2
    ;;
esac

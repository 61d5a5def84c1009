#!/bin/sh
# Makes the folder the link-removal test works on, with symbolic links made on
# the Linux side: Wine shows these as links, while CreateSymbolicLinkW under
# Wine answers TRUE and makes nothing.
#   make-links.sh DIR
set -e
dir="$1"
[ -n "$dir" ] || { echo "usage: make-links.sh DIR" >&2; exit 2; }
rm -rf "$dir"
mkdir -p "$dir/precious/sub" "$dir/empty" "$dir/root/sub"
printf keep >"$dir/precious/keep.txt"
printf deep >"$dir/precious/sub/deep.txt"
printf 'precious file' >"$dir/precious.txt"
printf plain >"$dir/root/plain.txt"
printf inner >"$dir/root/sub/inner.txt"
ln -s ../precious "$dir/root/folderlink"
ln -s ../empty "$dir/root/emptylink"
ln -s ../precious.txt "$dir/root/filelink"
ln -s ../../precious "$dir/root/sub/deeplink"

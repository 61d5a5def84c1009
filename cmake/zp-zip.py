"""Packs files into a zip archive the same way every time: the entries in the
order given, each with the same time and no owner, mode or access times.

Usage: zp-zip.py ARCHIVE EPOCH NAME=FILE...   (each entry's name, the file it holds)
"""
import sys
import time
import zipfile

archive, epoch, entries = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
# A zip entry's time cannot lie before 1980.
stamp = time.gmtime(max(epoch, 315532800))[:6]
with zipfile.ZipFile(archive, "w") as out:
    for name, path in (e.split("=", 1) for e in entries):
        entry = zipfile.ZipInfo(name, stamp)
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as f:
            out.writestr(entry, f.read())

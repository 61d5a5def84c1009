#!/usr/bin/env python3
"""Lays out the game-center catalogue in a web stand-in's root folder.

The catalogue is the committed APK fixtures (tests/fixtures/apk, licences in
its README.md) served as games: apk/<package>.apk, icon/<package>.png and
the game-center page kthelper/index.html, whose links call
window.external.downloadGame as the real page does. Wine shows no page, but a
browser with an HTML engine does, and the scenario tests read the same table.

Usage: catalogue.py ROOT [BASE_URL]
BASE_URL is the stand-in's address as the assistant reaches it (default
http://127.0.0.1:18080, the build's default server address).
"""

import html
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures")

# package, game name, game id, fixture file
GAMES = [
    ("io.appium.settings", "\u8bbe\u7f6e", "1001", "io.appium.settings.apk"),
    ("io.appium.android.apis", "API Demos", "1002", "io.appium.android.apis.apk"),
]


def copy(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    # A copy that stops half way never shows under the served name.
    shutil.copyfile(source, target + ".part")
    os.replace(target + ".part", target)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[1]
    base = (argv[2] if len(argv) > 2 else "http://127.0.0.1:18080").rstrip("/")
    rows = []
    for package, name, gameid, fixture in GAMES:
        copy(os.path.join(FIXTURES, "apk", fixture), os.path.join(root, "apk", package + ".apk"))
        copy(os.path.join(FIXTURES, "images", "icon48x40.png"), os.path.join(root, "icon", package + ".png"))
        args = ", ".join("'%s'" % a for a in (package, name, "%s/apk/%s.apk" % (base, package),
                                               "%s/icon/%s.png" % (base, package), gameid))
        rows.append('<li><img src="../icon/%s.png"> %s '
                    '<a href="#" onclick="window.external.downloadGame(%s); return false;">\u4e0b\u8f7d</a> '
                    '<a href="#" onclick="window.external.startGame(\'%s\'); return false;">\u542f\u52a8</a></li>'
                    % (package, html.escape(name), html.escape(args), package))
    page = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>\u6e38\u620f\u4e2d\u5fc3</title>"
            "</head>\n<body><ul>\n%s\n</ul></body></html>\n" % "\n".join(rows))
    os.makedirs(os.path.join(root, "kthelper"), exist_ok=True)
    with open(os.path.join(root, "kthelper", "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

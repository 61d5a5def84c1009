#!/usr/bin/env python3
"""Checks that every #include runs down the layers, never up.

Each source folder belongs to one layer; a file may include its own layer and
the layers listed under it in LAYERS. Prints every include that runs the other
way and exits 1 when there is one. Run from anywhere:

    python3 scripts/check-layers.py            # the rule
    python3 scripts/check-layers.py --figures  # arrows per folder pair, largest files
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folder prefix -> layer, longest prefix first wins.
FOLDERS = {
    "utility/": "utility",
    "zip/": "zip",
    "windowkit/": "windowkit",
    "tools/cximage/": "cximage",
    "tools/zpunzip/": "zpunzip",
    "tools/": "tools",
    "assistant/base/": "base",
    "assistant/games/": "models",
    "assistant/emulator/": "models",
    "assistant/services/": "models",
    "assistant/ui/msg/": "msgbox",
    "assistant/ui/": "ui",
    "assistant/app/": "app",
    "installer/": "installer",
    "uninstaller/": "uninstaller",
    "tests/": "tests",
}

# Layer -> the layers below it that it may include (its own always allowed).
LAYERS = {
    "utility": set(),
    "zip": set(),
    "cximage": {"utility"},
    "zpunzip": {"zip", "utility"},
    "windowkit": {"zip", "utility"},
    "tools": {"zpunzip", "cximage", "zip", "utility"},
    "msgbox": {"windowkit", "zip", "utility"},
    "base": {"utility"},
    "models": {"base", "zpunzip", "cximage", "zip", "utility"},
    "ui": {"msgbox", "models", "base", "windowkit", "zpunzip", "cximage", "zip", "utility"},
    "app": {"ui", "msgbox", "models", "base", "windowkit", "zpunzip", "cximage", "zip", "utility"},
    # The installer writes the assistant's game list and shows its message boxes.
    "installer": {"msgbox", "models", "windowkit", "zip", "utility"},
    "uninstaller": {"windowkit", "zip", "utility"},
    "tests": None,  # tests reach every layer
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    for prefix in sorted(FOLDERS, key=len, reverse=True):
        if path.startswith(prefix):
            return FOLDERS[prefix]
    return None


def sources():
    for top in sorted(set(p.split("/")[0] for p in FOLDERS)):
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if name.endswith((".h", ".cpp", ".c")):
                    full = os.path.join(folder, name)
                    yield os.path.relpath(full, ROOT).replace(os.sep, "/"), full


def arrows():
    """Yields (file, included path, from layer, to layer) of every include of our own."""
    for path, full in sources():
        source = layer_of(path)
        with open(full, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            target = layer_of(included)
            if target is not None:
                yield path, included, source, target


def upward(rows):
    for path, included, source, target in rows:
        allowed = LAYERS[source]
        if allowed is not None and target != source and target not in allowed:
            yield path, included, source, target


def figures(rows):
    rows = list(rows)
    pairs = {}
    for path, included, _, _ in rows:
        pair = (os.path.dirname(path), os.path.dirname(included))
        if pair[0] != pair[1]:
            pairs[pair] = pairs.get(pair, 0) + 1
    for (a, b), n in sorted(pairs.items()):
        print(f"{n:4} {a} -> {b}")
    print(f"upward includes: {len(list(upward(rows)))}")
    sizes = []
    for path, full in sources():
        if not path.startswith("tests/"):
            with open(full, encoding="utf-8", errors="replace") as f:
                sizes.append((sum(1 for _ in f), path))
    for n, path in sorted(sizes, reverse=True)[:5]:
        print(f"{n:5} lines  {path}")


def main():
    rows = list(arrows())
    if "--figures" in sys.argv:
        figures(rows)
        return 0
    bad = list(upward(rows))
    for path, included, source, target in bad:
        print(f"{path}: includes {included} ({source} -> {target}, up a layer)")
    if bad:
        print(f"{len(bad)} include(s) run up the layers")
        return 1
    print("every include runs down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())

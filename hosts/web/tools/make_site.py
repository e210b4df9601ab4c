#!/usr/bin/python3
"""Puts the static web site together.

Copies the page's own files, the build's program and data files and the app
icons (drawn from the game's cat by assets/tools/art/appicon.py) into one folder,
draws the loading screen's cat from the game's own art tables, and writes the
versioned parts:
index.html (file sizes for the loading bar, the cache name), sw.js (the list of
every file to keep offline, under a cache named by a hash of all of them) and
manifest.webmanifest. Files are only rewritten when their content changes, and
files of earlier builds that are no longer part of the site are removed.

Usage: make_site.py --out DIR --page DIR --icons DIR --cat-table JSON --cat-item NAME
                    --version V FILE...
"""

import argparse
import hashlib
import json
import os
import re
import sys

# The page's own files, from hosts/web/site; *.in are templates.
PAGE_FILES = ["index.html.in", "loader.js", "style.css", "sw.js.in", "manifest.webmanifest.in"]
# Icon sizes in the site (icons/icon-<size>.png, icons/maskable-<size>.png) and the
# home-screen icon for iOS.
ICON_SIZES = [192, 512]
APPLE_ICON_SIZE = 180
THEME_COLOR = "#ffd98a"
BACKGROUND_COLOR = "#fff4d6"


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def loading_cat(art_tools, table_path, item_name):
    """The cat of the game's art table, as the SVG the build rasterises it from."""
    sys.path.insert(0, art_tools)
    import artgen  # noqa: E402 (the game's own art tool)
    table = artgen.load_table(table_path)
    item = next(i for i in artgen.expand_items(table["items"]) if i["name"] == item_name)
    svg, _ = artgen.svg_for(table, item)
    return svg.encode("utf-8")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--page", required=True, help="folder of the page's own files")
    ap.add_argument("--icons", required=True, help="appicon.py's output folder (<size>/yomineko.png)")
    ap.add_argument("--art-tools", required=True, help="folder of artgen.py")
    ap.add_argument("--cat-table", required=True, help="art table of the loading screen's cat")
    ap.add_argument("--cat-item", required=True, help="its picture name in the table")
    ap.add_argument("--version", required=True)
    ap.add_argument("files", nargs="+", help="program and data files of the build")
    args = ap.parse_args(argv)

    site = {}  # site path -> bytes
    for path in args.files:
        with open(path, "rb") as f:
            site[os.path.basename(path)] = f.read()
    site["icons/cat.svg"] = loading_cat(args.art_tools, args.cat_table, args.cat_item)
    def icon(size, name="yomineko"):
        with open(os.path.join(args.icons, str(size), name + ".png"), "rb") as f:
            return f.read()
    for size in ICON_SIZES:
        site["icons/icon-%d.png" % size] = icon(size)
        site["icons/maskable-%d.png" % size] = icon(size, "yomineko-maskable")
    site["icons/apple-touch-icon.png"] = icon(APPLE_ICON_SIZE)

    templates = {}
    for name in PAGE_FILES:
        with open(os.path.join(args.page, name), "rb") as f:
            data = f.read()
        if name.endswith(".in"):
            templates[name[:-3]] = data.decode("utf-8")
        else:
            site[name] = data

    manifest = templates.pop("manifest.webmanifest")
    manifest = manifest.replace("@THEME_COLOR@", THEME_COLOR).replace("@BACKGROUND_COLOR@", BACKGROUND_COLOR)
    site["manifest.webmanifest"] = manifest.encode("utf-8")

    # The version covers every file and both remaining templates.
    digest = hashlib.sha256()
    for name in sorted(site):
        digest.update(name.encode("utf-8") + b"\0" + hashlib.sha256(site[name]).digest())
    for name in sorted(templates):
        digest.update(name.encode("utf-8") + b"\0" + templates[name].encode("utf-8"))
    cache = "yomineko-%s-%s" % (args.version, digest.hexdigest()[:12])

    sizes = {name: len(data) for name, data in site.items()}
    page_info = {"version": args.version, "cache": cache, "sizes": sizes}
    index = templates["index.html"]
    index = index.replace("@SITE_INFO@", json.dumps(page_info, sort_keys=True))
    index = index.replace("@THEME_COLOR@", THEME_COLOR).replace("@BACKGROUND_COLOR@", BACKGROUND_COLOR)
    site["index.html"] = index.encode("utf-8")

    # Picture sets (their data) are kept offline only once a visit has used them (see sw.js).
    pictures = sorted(n for n in site if re.match(r"yomineko-(2x|4x)(-title)?\.data$", n))
    files = sorted(n for n in site if n not in pictures) + ["./"]
    sw = templates["sw.js"].replace("@CACHE@", json.dumps(cache)).replace("@FILES@", json.dumps(files))
    sw = sw.replace("@PICTURES@", json.dumps(pictures))
    site["sw.js"] = sw.encode("utf-8")

    changed = 0
    for name, data in site.items():
        changed += write_if_changed(os.path.join(args.out, name), data)
    keep = {os.path.normpath(os.path.join(args.out, n)) for n in site}
    for root, dirs, names in os.walk(args.out):
        for n in names:
            p = os.path.normpath(os.path.join(root, n))
            if p not in keep:
                os.remove(p)
    total = sum(sizes.values())
    print("make_site: %d files (%d changed), %.1f MB, cache %s -> %s"
          % (len(site), changed, total / 1e6, cache, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Puts the static web site together.

Copies the page's own files and the build's program and data files into one
folder, draws the app icons from the game's cat, and writes the versioned parts:
index.html (file sizes for the loading bar, the cache name), sw.js (the list of
every file to keep offline, under a cache named by a hash of all of them) and
manifest.webmanifest. Files are only rewritten when their content changes, and
files of earlier builds that are no longer part of the site are removed.

Usage: make_site.py --out DIR --page DIR --cat SVG --version V FILE...
"""

import argparse
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile

# The page's own files, from hosts/web/site; *.in are templates.
PAGE_FILES = ["index.html.in", "loader.js", "style.css", "sw.js.in", "manifest.webmanifest.in"]
ICON_SIZES = [192, 512]
# The icon: the cat on the title screen's warm cream, inside the middle 80 % (maskable safe zone).
ICON_BACKGROUND = "#ffe2a0"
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


def inner_svg(svg_text):
    """The drawing's <svg> element without its XML prologue, and its viewBox size."""
    start = svg_text.index("<svg")
    body = svg_text[start:]
    m = re.search(r'viewBox="([-\d.]+)[ ,]+([-\d.]+)[ ,]+([-\d.]+)[ ,]+([-\d.]+)"', body)
    if m:
        w, h = float(m.group(3)), float(m.group(4))
    else:
        w = float(re.search(r'width="([\d.]+)', body).group(1))
        h = float(re.search(r'height="([\d.]+)', body).group(1))
    return body, w, h


def icon_svg(cat_svg, rounded):
    body, w, h = inner_svg(cat_svg)
    side = 100.0
    inset = 14.0  # the cat within the middle 72 points of 100
    scale = (side - 2 * inset) / max(w, h)
    x = (side - w * scale) / 2
    y = (side - h * scale) / 2
    tag_end = body.index(">")
    opening = re.sub(r'\s(width|height)="[^"]*"', "", body[:tag_end])
    opening = opening.replace("<svg", '<svg x="%g" y="%g" width="%g" height="%g"' % (x, y, w * scale, h * scale), 1)
    body = opening + body[tag_end:]
    radius = 18 if rounded else 0
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="100" height="100" viewBox="0 0 100 100">'
            '<rect width="100" height="100" rx="%d" fill="%s"/>%s</svg>\n' % (radius, ICON_BACKGROUND, body))


def render_png(svg_text, size):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "icon.svg")
        out = os.path.join(d, "icon.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg_text)
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", out, src], check=True)
        with open(out, "rb") as f:
            return f.read()


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--page", required=True, help="folder of the page's own files")
    ap.add_argument("--cat", required=True, help="SVG of the cat drawn for the icons and the loading screen")
    ap.add_argument("--version", required=True)
    ap.add_argument("files", nargs="+", help="program and data files of the build")
    args = ap.parse_args(argv)

    site = {}  # site path -> bytes
    for path in args.files:
        with open(path, "rb") as f:
            site[os.path.basename(path)] = f.read()
    with open(args.cat, encoding="utf-8") as f:
        cat = f.read()
    body, w, h = inner_svg(cat)
    site["icons/cat.svg"] = ('<?xml version="1.0" encoding="UTF-8"?>\n' + body).encode("utf-8")
    for size in ICON_SIZES:
        site["icons/icon-%d.png" % size] = render_png(icon_svg(cat, rounded=False), size)
    site["icons/apple-touch-icon.png"] = render_png(icon_svg(cat, rounded=False), 180)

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

    files = sorted(site) + ["./"]
    sw = templates["sw.js"].replace("@CACHE@", json.dumps(cache)).replace("@FILES@", json.dumps(files))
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

#!/usr/bin/python3
"""Writes the application icon from the game's own cat: one SVG and PNGs at given sizes.

  appicon.py TABLE OUTDIR SIZE...   -> OUTDIR/yomineko.svg, OUTDIR/<SIZE>/yomineko.png

TABLE is a series table (see artgen.py) with one item; its canvas is square. Used by the
desktop install (hicolor icons) and the browser build (manifest icons).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artgen  # noqa: E402


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)
    table_path, out_dir, sizes = argv[1], argv[2], [int(s) for s in argv[3:]]
    table = artgen.load_table(table_path)
    item = artgen.expand_items(table["items"])[0]
    svg, _ = artgen.svg_for(table, item)
    os.makedirs(out_dir, exist_ok=True)
    svg_path = os.path.join(out_dir, item["name"] + ".svg")
    with open(svg_path + ".tmp", "w", encoding="utf-8") as f:
        f.write(svg)
    os.replace(svg_path + ".tmp", svg_path)
    for size in sizes:
        d = os.path.join(out_dir, str(size))
        os.makedirs(d, exist_ok=True)
        png = os.path.join(d, item["name"] + ".png")
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png + ".tmp", svg_path],
                       check=True)
        os.replace(png + ".tmp", png)


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/python3
"""Cuts the game's font down to the characters it shows.

Keeps every character of the given text files (question files, interface
texts), printable ASCII and all hiragana and katakana, and fails when the
source font lacks one of them, so that no question shows a missing glyph.
The output does not depend on the time of the build.

Usage: subset_font.py --font SRC --out DST TEXTFILE...
"""

import argparse
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ALWAYS = (
    [chr(c) for c in range(0x20, 0x7F)]         # ASCII
    + [chr(c) for c in range(0x3041, 0x3097)]   # hiragana
    + [chr(c) for c in range(0x30A1, 0x30FB)]   # katakana
    + list("ー・、。「」！？")
)


def wanted_characters(paths):
    chars = set(ALWAYS)
    for p in paths:
        with open(p, encoding="utf-8") as f:
            chars.update(f.read())
    return {c for c in chars if c >= " "}


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--font", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("texts", nargs="*")
    args = ap.parse_args(argv)

    chars = wanted_characters(args.texts)
    cmap = TTFont(args.font, lazy=True).getBestCmap()
    missing = sorted(c for c in chars if ord(c) not in cmap)
    if missing:
        sys.stderr.write("subset_font: %s lacks %d characters: %s\n" % (
            args.font, len(missing), "".join(missing)))
        return 1

    opts = subset.Options()
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.notdef_outline = True
    # Horizontal text only: vertical and historical alternates would triple
    # the glyph count.
    opts.layout_features = ["kern", "liga", "ccmp", "locl", "palt"]
    font = subset.load_font(args.font, opts)
    font.recalcTimestamp = False
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=sorted(ord(c) for c in chars))
    sub.subset(font)
    subset.save_font(font, args.out, opts)
    print("subset_font: %d characters -> %s" % (len(chars), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Cuts the two faces the web build bundles in place of system fonts.

A browser has no fontconfig. The desktop draws system-font texts with the face
fontconfig finds for the family (DejaVu Sans for "Droid Sans" on Debian) and
characters a face lacks with Droid Sans Fallback; the web build ships both,
cut to the characters that can reach them: those of the given text files
(every text the game shows outside its question files), printable ASCII and
the kana. Fails when a character of the texts is in neither face.

Usage: bundle_faces.py --system TTF --fallback TTF --out-system TTF
                       --out-fallback TTF TEXTFILE...
"""

import argparse
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

BEST_EFFORT = (
    [chr(c) for c in range(0x20, 0x7F)]         # ASCII
    + [chr(c) for c in range(0x3041, 0x3097)]   # hiragana
    + [chr(c) for c in range(0x30A1, 0x30FB)]   # katakana
    + list("ー・、。「」！？…〜")
)


def cut(source, out, chars):
    opts = subset.Options()
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.notdef_outline = True
    opts.layout_features = ["kern", "liga", "ccmp", "locl", "palt"]
    font = subset.load_font(source, opts)
    font.recalcTimestamp = False
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=sorted(ord(c) for c in chars))
    sub.subset(font)
    subset.save_font(font, out, opts)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--system", required=True)
    ap.add_argument("--fallback", required=True)
    ap.add_argument("--out-system", required=True)
    ap.add_argument("--out-fallback", required=True)
    ap.add_argument("texts", nargs="*")
    args = ap.parse_args(argv)

    needed = set()
    for path in args.texts:
        with open(path, encoding="utf-8") as f:
            needed.update(c for c in f.read() if c >= " ")
    wanted = needed | set(BEST_EFFORT)
    system = TTFont(args.system, lazy=True).getBestCmap()
    fallback = TTFont(args.fallback, lazy=True).getBestCmap()
    missing = sorted(c for c in needed if ord(c) not in system and ord(c) not in fallback)
    if missing:
        sys.stderr.write("bundle_faces: neither face has %d characters: %s\n" % (len(missing), "".join(missing)))
        return 1
    in_system = {c for c in wanted if ord(c) in system}
    # The fallback stands behind every face, the game's own TrueType font included.
    in_fallback = {c for c in wanted if ord(c) in fallback}
    cut(args.system, args.out_system, in_system)
    cut(args.fallback, args.out_fallback, in_fallback)
    print("bundle_faces: %d characters in %s, %d in %s" % (len(in_system), args.out_system,
                                                          len(in_fallback), args.out_fallback))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Checks the built strings files and font in the resource tree.

- ja.lproj, en.lproj and zh-Hans.lproj hold Localizable.strings whose
  "language" value is ja, en and zh (only the Japanese one contains "ja"),
  read with the game's entry rules, without byte-order mark;
- fonts/BRONSAFONT_B.ttf has a glyph for every character of the question
  files and of the interface texts, and for all hiragana;
- the licences ship next to the font and the question files.

Usage: check_resources.py --res DIR --interface-text FILE
"""

import argparse
import os
import sys

from fontTools.ttLib import TTFont

import check_questions

LANGUAGES = [("ja.lproj", "ja"), ("en.lproj", "en"), ("zh-Hans.lproj", "zh")]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--res", required=True)
    ap.add_argument("--interface-text", required=True)
    args = ap.parse_args(argv)
    faults = []

    for folder, want in LANGUAGES:
        path = os.path.join(args.res, folder, "Localizable.strings")
        try:
            raw = open(path, "rb").read()
        except OSError as e:
            faults.append("%s: cannot read (%s)" % (path, e))
            continue
        if raw.startswith(b"\xef\xbb\xbf"):
            faults.append("%s: starts with a byte-order mark" % path)
        got = check_questions.parse_table(raw).get("language", b"").decode("utf-8")
        if got != want:
            faults.append("%s: language is %r, not %r" % (path, got, want))
        if ("ja" in got) != (want == "ja"):
            faults.append("%s: language %r picks the wrong texts" % (path, got))

    font_path = os.path.join(args.res, "fonts", "BRONSAFONT_B.ttf")
    texts = [args.interface_text] + [
        os.path.join(args.res, "data", "question%d.txt" % g) for g in range(1, 7)]
    try:
        cmap = TTFont(font_path).getBestCmap()
        chars = set(chr(c) for c in range(0x3041, 0x3094))
        for t in texts:
            chars |= set(open(t, encoding="utf-8").read())
        missing = sorted(c for c in chars if c >= " " and ord(c) not in cmap)
        if missing:
            faults.append("%s lacks %s" % (font_path, "".join(missing)))
    except Exception as e:  # a broken font file is a fault like any other
        faults.append("%s: cannot read (%s)" % (font_path, e))

    for lic in ("fonts/BRONSAFONT_B-OFL.txt", "data/LICENSE"):
        if not os.path.isfile(os.path.join(args.res, lic)):
            faults.append("%s missing from the resource tree" % lic)

    for f in faults:
        print(f)
    print("resources: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

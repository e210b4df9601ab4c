#!/usr/bin/python3
"""Writes every character the game can show outside its question files.

Reads the strings files as they are and, from C++ sources, the text inside string
literals (comments and code are left out), and writes the characters found, one
line, sorted, so the web build can cut its bundled face to them. Nothing is
listed by hand: a new text in the game or in a strings file is picked up at the
next build.

Usage: text_characters.py --out FILE [--strings FILE...] [--sources FILE...]
"""

import argparse
import re
import sys

# A C++ string literal with an optional encoding prefix; raw literals are not used
# for texts in this code base.
LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
CHARACTER = re.compile(r"'(?:[^'\\\n]|\\.)+'")


def literal_characters(source):
    # Comments first (they may hold quotes), then character literals ('"').
    text = COMMENT.sub(" ", source)
    text = CHARACTER.sub(" ", text)
    chars = set()
    for m in LITERAL.finditer(text):
        body = re.sub(r"\\(x[0-9a-fA-F]+|[0-7]{1,3}|.)", " ", m.group(1))
        chars.update(body)
    return chars


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--strings", nargs="*", default=[])
    ap.add_argument("--sources", nargs="*", default=[])
    args = ap.parse_args(argv)

    chars = set()
    for path in args.strings:
        with open(path, encoding="utf-8") as f:
            chars.update(f.read())
    for path in args.sources:
        with open(path, encoding="utf-8") as f:
            chars.update(literal_characters(f.read()))
    chars = sorted(c for c in chars if c >= " " and c != "\x7f")
    text = "".join(chars) + "\n"
    try:
        with open(args.out, encoding="utf-8") as f:
            if f.read() == text:
                return 0  # unchanged: the subset after it need not run again
    except OSError:
        pass
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    print("text_characters: %d characters -> %s" % (len(chars), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())

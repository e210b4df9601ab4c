"""The morphological tagger (Debian's mecab with mecab-ipadic-utf8), for how a
sentence reads a word and which dictionary words a compound is made of.

Tagger runs mecab once over many lines; the functions below it are pure and
work on its tokens, so the tests can give them tokens of their own.
"""

import os
import subprocess

MECAB = "/usr/bin/mecab"
MECAB_DIC = "/var/lib/mecab/dic/ipadic-utf8"


def katakana_to_hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "\u30a1" <= c <= "\u30f6" else c for c in text)


def is_hiragana(ch):
    return "\u3041" <= ch <= "\u3093"


class Token:
    """One word of the tagger's output: its surface in the line, its
    dictionary form and its hiragana reading (None for a word the tagger's
    dictionary does not hold)."""
    __slots__ = ("surface", "base", "reading")

    def __init__(self, surface, base, reading):
        self.surface, self.base, self.reading = surface, base, reading

    def __repr__(self):
        return "Token(%r, %r, %r)" % (self.surface, self.base, self.reading)


def parse_output(text):
    """Token lists, one per input line, of mecab's default output."""
    out, cur = [], []
    for line in text.split("\n"):
        if line == "EOS":
            out.append(cur)
            cur = []
        elif line:
            surface, _, features = line.partition("\t")
            f = features.split(",")
            base = f[6] if len(f) > 6 and f[6] != "*" else surface
            reading = katakana_to_hiragana(f[7]) if len(f) > 7 else None
            cur.append(Token(surface, base, reading))
    return out


class Tagger:
    """mecab over lines of text; raises OSError when mecab or its dictionary
    is not installed (scripts/install-deps installs both)."""

    def __init__(self, mecab=MECAB, dic=MECAB_DIC):
        if not os.path.exists(mecab):
            raise OSError("no tagger at %s: run scripts/install-deps (mecab)" % mecab)
        if not os.path.isdir(dic):
            raise OSError("no tagger dictionary in %s: run scripts/install-deps "
                          "(mecab-ipadic-utf8)" % dic)
        self.command = [mecab, "-d", dic]

    def tag(self, lines):
        """[[Token]] for each line (no line may hold a line break)."""
        if not lines:
            return []
        done = subprocess.run(self.command, input="".join(l + "\n" for l in lines),
                              capture_output=True, text=True, encoding="utf-8", check=True)
        out = parse_output(done.stdout)
        if len(out) != len(lines):
            raise OSError("the tagger gave %d lines for %d" % (len(out), len(lines)))
        return out


def reading_in_sentence(tokens, sentence, word, expected):
    """How the tagger reads `word` at its first place in `sentence`: the
    readings of the tokens over it, less the kana a token holds outside the
    word (its okurigana, a particle it swallowed). A token that runs past the
    word into kanji or katakana (松の木 for 松) gives its whole reading,
    marked with [ or ]; tokens that run past at one end only agree when
    their reading starts with `expected` (ends with it, before the word).
    "?" stands before a token the tagger does not know. None when the word
    is not in the sentence."""
    start = sentence.find(word)
    if start < 0:
        return None
    end = start + len(word)
    pos = 0
    cover = []
    for t in tokens:
        a, b = pos, pos + len(t.surface)
        pos = b
        if b > start and a < end:
            cover.append((t, a, b))
    out = []
    for t, a, b in cover:
        if t.reading is None:
            out.append("?" + t.surface)
            continue
        r = t.reading
        before = t.surface[:max(start - a, 0)]
        after = t.surface[len(t.surface) - max(b - end, 0):]
        if before:
            if all(is_hiragana(c) for c in before) and r.startswith(before):
                r = r[len(before):]
            else:
                r = "[" + r
        if after:
            if all(is_hiragana(c) for c in after) and r.endswith(after):
                r = r[:len(r) - len(after)]
            else:
                r = r + "]"
        out.append(r)
    got = "".join(out)
    # the tokens ran past the word at one end only: they agree when the
    # reading of that run starts (or ends) with the word's
    if got.endswith("]") and "[" not in got and "?" not in got:
        if got[:-1].replace("]", "").startswith(expected):
            return expected
    if got.startswith("[") and "]" not in got and "?" not in got:
        if got[1:].replace("[", "").endswith(expected):
            return expected
    return got


def parts_of_word(tokens):
    """(dictionary form, reading) of each part the tagger cuts a word into."""
    return [(t.base, t.reading) for t in tokens]

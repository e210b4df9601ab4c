#!/usr/bin/python3
"""Generates assets/data/question1.txt .. question6.txt from KANJIDIC and EDICT.

Each grade gets 300 records: common words written with kanji of that grade and
lower grades (hiragana okurigana allowed) that hold at least one kanji of the
grade itself, so a word belongs to exactly one grade. The words are chosen so
that every kanji of the grade that has a suitable word appears at least once,
then filled up with the easiest remaining words, and ordered from easy (drill 1)
to hard (drill 30). Deterministic: the same dictionaries and seed give the same
files byte for byte.

Usage: make_questions.py [--out DIR] [--kanjidic FILE] [--edict FILE] [--seed N]
"""

import argparse
import hashlib
import math
import re
import os
import random
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kana  # noqa: E402

GRADES = range(1, 7)
DRILLS = 30
PER_DRILL = 10
PER_GRADE = DRILLS * PER_DRILL
MAX_READING = 8
MAX_WORD = 6          # the word label is 45 points high on a 320-point wide screen
MAX_MEANING = 32
DEFAULT_SEED = 20261222

# Entries with any of these markers are not offered: usually written in kana,
# vulgar, archaic, obscure, rare, irregular or outdated spellings, slang.
EXCLUDED_TAGS = {
    "uk", "vulg", "arch", "obs", "obsc", "rare", "X", "derog", "sens",
    "ok", "oK", "iK", "ik", "io", "ateji", "sl", "m-sl", "net-sl", "dated",
    "poet",
}
# A word whose first sense is only one of these is a fragment, not a word.
FRAGMENT_POS = {"exp", "suf", "pref", "ctr", "n-suf", "n-pref", "aux", "aux-v",
                "aux-adj", "prt", "conj", "cop"}


def read_dictionary(path):
    """Reads a dictionary file in UTF-8 or, as Debian ships them, EUC-JP."""
    data = open(path, "rb").read()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("euc_jp", errors="replace")


def parse_kanjidic(text):
    """Returns {kanji: (grade, frequency rank or None)} for school grades 1-6."""
    table = {}
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        fields = line.split(" ")
        grade = None
        freq = None
        for f in fields[2:]:
            if f.startswith("{"):
                break
            if f[:1] == "G" and f[1:].isdigit():
                grade = int(f[1:])
            elif f[:1] == "F" and f[1:].isdigit():
                freq = int(f[1:])
        if grade in GRADES:
            table[fields[0]] = (grade, freq)
    return table


def _leading_groups(field):
    """Splits '(n) (1) gloss' into (['n', '1'], 'gloss')."""
    groups = []
    s = field.lstrip()
    while s.startswith("("):
        end = s.find(")")
        if end < 0:
            break
        groups.append(s[1:end])
        s = s[end + 1:].lstrip()
    return groups, s


def parse_edict_line(line):
    """Parses one EDICT line into a dict, or None for kana-only or odd lines.

    Keys: word, reading, common (marked (P)), tags (markers of the first
    sense, which include those that stand for the whole entry), senses (lists
    of glosses).
    """
    head, sep, body = line.partition(" /")
    if not sep or " [" not in head:
        return None
    word, _, reading = head.partition(" [")
    reading = reading.rstrip("]")
    entry = {"word": word, "reading": reading, "common": False,
             "tags": set(), "senses": []}
    for field in body.strip().strip("/").split("/"):
        if field == "(P)":
            entry["common"] = True
            continue
        if field.startswith("EntL"):
            continue
        groups, gloss = _leading_groups(field)
        new_sense = not entry["senses"]
        pos = set()
        for g in groups:
            parts = [p.strip() for p in g.split(",")]
            if all(p.isdigit() for p in parts):
                new_sense = True
            else:
                pos.update(parts)
        if new_sense:
            entry["senses"].append([])
        if len(entry["senses"]) == 1:
            entry["tags"] |= pos
        if gloss:
            entry["senses"][-1].append(gloss)
    return entry


def clean_meaning(glosses, limit=MAX_MEANING):
    """English line from the first sense's glosses: notes in brackets dropped,
    no commas and none of the record separators, at most `limit` characters."""
    pieces = []
    for g in glosses:
        out = []
        depth = 0
        for ch in g:
            if ch in "({[":
                depth += 1
            elif ch in ")}]":
                depth = max(0, depth - 1)
            elif depth == 0:
                out.append(ch)
        text = unicodedata.normalize("NFKD", "".join(out))
        text = "".join(c for c in text if 32 <= ord(c) < 127)
        for bad in ";=\"":
            text = text.replace(bad, " ")
        text = re.sub(r"(\d),(\d)", r"\1\2", text)  # 1,000
        for part in text.split(","):
            part = " ".join(part.split()).strip(" '")
            if part:
                pieces.append(part)
    if not pieces:
        return ""
    fitting = [p for p in pieces if len(p) <= limit]
    if not fitting:
        return _cut_words(pieces[0], limit)
    line = fitting[0]
    for p in fitting[1:]:
        if p in line.split(" / "):
            continue
        if len(line) + 3 + len(p) > limit:
            break
        line += " / " + p
    return line


DANGLING = {"a", "an", "the", "of", "to", "and", "or", "in", "on", "at", "for",
            "with", "by", "from", "as", "one's", "e.g."}


def _cut_words(text, limit):
    """Shortens text to at most limit characters at a word boundary, without
    leaving a dangling article or preposition at the end."""
    words = text.split(" ")
    while len(words) > 1 and (len(" ".join(words)) > limit
                              or words[-1].lower() in DANGLING):
        words.pop()
    return " ".join(words)[:limit].rstrip(" '")


def word_kanji(word, grades):
    """The kanji of `word`, or None when it holds a character other than
    school kanji and hiragana."""
    ks = []
    for ch in word:
        if ch in grades:
            ks.append(ch)
        elif not kana.is_hiragana(ch):
            return None
    return ks


def word_grade(word, grades):
    ks = word_kanji(word, grades)
    if not ks:
        return None
    return max(grades[k][0] for k in ks)


def difficulty(word, reading, grades, compound_count):
    """Higher is harder: longer readings and words, rarer kanji, kanji of
    lower grades count as easier, words that many common compounds build on
    count as more familiar."""
    ks = word_kanji(word, grades)
    ranks = [grades[k][1] or 2500 for k in ks]
    rarity = sum(math.log2(r) for r in ranks) / len(ranks)
    g = max(grades[k][0] for k in ks)
    older = sum(1 for k in ks if grades[k][0] < g)
    familiarity = math.log2(1 + compound_count.get(word, 0))
    return (1.0 * len(reading) + 0.6 * len(word) + 0.45 * rarity
            - 0.3 * older - 0.5 * familiarity)


def word_rng(seed, word):
    digest = hashlib.sha256(("%d:%s" % (seed, word)).encode("utf-8")).digest()
    return random.Random(int.from_bytes(digest[:8], "big"))


# Verb stems used as nouns (上げ "tuck", 入り "entering") make odd questions
# next to their verbs; they come last and mostly are not needed at all.
STEM_NOUN_PENALTY = 2.5
U_ROW = "うくぐすつぬぶむる"
STEM_ENDINGS = "いきぎしちにびみりえけげせてねべめれ"


def is_stem_noun(word, common_words):
    """True for a word like 立ち whose verb (立つ, or 上げる for 上げ) is
    itself a common word."""
    if len(word) < 2 or word[-1] not in STEM_ENDINGS:
        return False
    stem = word[:-1]
    return (word + "る") in common_words or any(
        (stem + u) in common_words for u in U_ROW if stem + u != word)


def is_fragment(tags):
    """True for entries that are only a prefix, suffix, counter or particle."""
    if not tags & FRAGMENT_POS:
        return False
    return not any(t in ("n", "n-adv", "n-t", "int", "num", "pn")
                   or t.startswith(("v", "adj", "adv")) for t in tags)


def usable_entry(e, grades):
    """Whether an entry can become a question: see the module comment."""
    w, r = e["word"], e["reading"]
    if e["tags"] & EXCLUDED_TAGS or is_fragment(e["tags"]):
        return False
    if not (1 <= len(w) <= MAX_WORD) or word_grade(w, grades) is None:
        return False
    if not kana.is_hiragana_text(r) or len(r) > MAX_READING:
        return False
    return bool(e["senses"]) and bool(clean_meaning(e["senses"][0]))


def collect_candidates(entries, grades, seed):
    """One candidate per usable word: {word: record dict}."""
    readings = {}
    for e in entries:
        readings.setdefault(e["word"], []).append(e["reading"])
    compound_count = {}
    for e in entries:
        if not e["common"]:
            continue
        w = e["word"]
        seen = set()
        for i in range(len(w)):
            for j in range(i + 1, min(len(w), i + MAX_WORD) + 1):
                s = w[i:j]
                if s != w and s not in seen:
                    seen.add(s)
                    compound_count[s] = compound_count.get(s, 0) + 1
    usable = {}
    for e in entries:
        if e["common"] and usable_entry(e, grades):
            usable.setdefault(e["word"], []).append(e)
    common_words = {e["word"] for e in entries if e["common"]}
    out = {}
    for w, es in usable.items():
        # The word's main reading only: falling back to a minor one (入る as
        # いる when はいる cannot get a fair choice set) would ask for a
        # reading a child does not expect. An abbreviation (日 as "Sunday")
        # is never the main reading when there is another.
        e = min(es, key=lambda e: ("abbr" in e["tags"], -len(e["senses"]),
                                   -sum(len(s) for s in e["senses"])))
        r = e["reading"]
        choices = kana.build_choices(r, readings[w], word_rng(seed, w))
        if choices is None:
            continue
        score = difficulty(w, r, grades, compound_count)
        if is_stem_noun(w, common_words):
            score += STEM_NOUN_PENALTY
        out[w] = {"word": w, "reading": r, "choices": choices,
                  "meaning": clean_meaning(e["senses"][0]),
                  "grade": word_grade(w, grades), "score": score}
    return out


def select_grade(cands, grade_kanji):
    """Picks PER_GRADE words: first a word for every coverable kanji, then
    the easiest others, spreading them over as many kanji as possible."""
    order = sorted(cands, key=lambda c: (c["score"], c["word"]))
    by_kanji = {k: [c for c in order if k in c["word"]] for k in grade_kanji}
    chosen = []
    picked = set()
    covered = set()
    for k in sorted(grade_kanji, key=lambda k: (len(by_kanji[k]), k)):
        if k in covered or not by_kanji[k]:
            continue
        best = min(by_kanji[k], key=lambda c: (
            -len((set(c["word"]) & grade_kanji) - covered), c["score"], c["word"]))
        chosen.append(best)
        picked.add(best["word"])
        covered |= set(best["word"]) & grade_kanji
    use = {k: 0 for k in grade_kanji}
    for c in chosen:
        for k in set(c["word"]) & grade_kanji:
            use[k] += 1
    cap = 1
    while len(chosen) < PER_GRADE and len(picked) < len(order):
        cap += 1
        for c in order:
            if len(chosen) == PER_GRADE:
                break
            if c["word"] in picked:
                continue
            ks = set(c["word"]) & grade_kanji
            if any(use[k] >= cap for k in ks):
                continue
            chosen.append(c)
            picked.add(c["word"])
            for k in ks:
                use[k] += 1
    chosen.sort(key=lambda c: (c["score"], c["word"]))
    # Within a drill the readings grow longer from question to question.
    drills = [sorted(chosen[i:i + PER_DRILL],
                     key=lambda c: (len(c["reading"]), c["score"], c["word"]))
              for i in range(0, len(chosen), PER_DRILL)]
    chosen = [c for d in drills for c in d]
    uncovered = sorted(k for k in grade_kanji if k not in covered)
    return chosen, uncovered


def record_key(index):
    """Key of the index-th easiest question (0-based) of a grade: drill d asks
    q(10d) first and q(10d-9) last."""
    drill = index // PER_DRILL + 1
    question = index % PER_DRILL + 1
    return "q%d" % (PER_DRILL * drill + 1 - question)


def format_file(chosen):
    lines = {}
    for i, c in enumerate(chosen):
        n = int(record_key(i)[1:])
        lines[n] = 'q%d = "%s,%s,%s,%s";\n' % (
            n, c["word"], c["reading"], c["choices"], c["meaning"])
    return "".join(lines[n] for n in sorted(lines))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "data"))
    ap.add_argument("--kanjidic", default="/usr/share/edict/kanjidic")
    ap.add_argument("--edict", default="/usr/share/edict/edict")
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    args = ap.parse_args(argv)

    grades = parse_kanjidic(read_dictionary(args.kanjidic))
    entries = []
    for line in read_dictionary(args.edict).splitlines()[1:]:
        if "\ufffd" in line:
            continue
        e = parse_edict_line(line)
        if e:
            entries.append(e)
    cands = collect_candidates(entries, grades, args.seed)

    report = []
    ok = True
    for g in GRADES:
        grade_kanji = {k for k, (gg, _) in grades.items() if gg == g}
        mine = [c for c in cands.values() if c["grade"] == g]
        chosen, uncovered = select_grade(mine, grade_kanji)
        if len(chosen) < PER_GRADE:
            ok = False
        path = os.path.join(args.out, "question%d.txt" % g)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(format_file(chosen))
        report.append("grade %d: %d questions from %d candidate words; "
                      "kanji covered %d/%d" % (
                          g, len(chosen), len(mine),
                          len(grade_kanji) - len(uncovered), len(grade_kanji)))
        report.append("  not covered (no suitable common word): %s" % (
            " ".join(uncovered) if uncovered else "none"))
    text = "\n".join(report) + "\n"
    with open(os.path.join(args.out, "coverage.txt"), "w", encoding="utf-8",
              newline="\n") as f:
        f.write(text)
    sys.stdout.write(text)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

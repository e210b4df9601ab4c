#!/usr/bin/python3
"""Generates assets/data/question1.txt .. question6.txt from the question tables.

Each grade's table (assets/data/table/grade<N>.tsv, written by hand, see
question_table.py) gives 300 questions: word, reading, sentence, meaning. The
generator orders them from easy (drill 1) to hard (drill 30) by how long the
reading is and how often the word is used (the word costs of Debian's
mecab-ipadic, ranked within each part of speech), gives each question its ten
choice kana (kana.py: voiced and unvoiced partners, small kana, long vowels,
kana of the same row; never a set that spells another EDICT reading of the
word) and writes the records with five fields: word, reading, choices,
sentence, English meaning. It writes data/coverage.txt too. A grade whose
table is not there yet keeps its committed question file, with a message.
Deterministic: the same tables and dictionaries give the same files byte for
byte.

Usage: make_questions.py [--tables DIR] [--data DIR] [--out DIR]
                         [--kanjidic FILE] [--edict FILE] [--mecab-dic DIR] [--seed N]
Exits 1 when a table breaks a rule (the faults are printed; nothing is written).
"""

import argparse
import glob
import hashlib
import os
import random
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kana  # noqa: E402
import question_table as qt  # noqa: E402

GRADES = qt.GRADES
DRILLS = 30
PER_DRILL = 10
DEFAULT_SEED = 20261222
MECAB_DIC = "/usr/share/mecab/dic/ipadic"
# How many kana of reading the rarest word is worth more than the commonest.
FREQUENCY_WEIGHT = 3.0
RECORD = re.compile(r'^q(\d+) = "(.*)";$')


def katakana_to_hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "\u30a1" <= c <= "\u30f6" else c for c in text)


class WordFrequency:
    """How rare a word is, from 0 (the commonest of its part of speech) to 1
    (the rarest, or not in the dictionary): the rank of its word cost among
    the dictionary forms of its file of mecab-ipadic's sources (Noun.csv,
    Verb.csv, Adj.csv, ...), whose costs are only comparable within a file."""

    def __init__(self, ranks):
        self.ranks = ranks   # {(surface, hiragana reading) or surface: 0..1}

    @classmethod
    def load(cls, folder):
        ranks = {}
        paths = sorted(glob.glob(os.path.join(folder, "*.csv")))
        for path in paths:
            rows = []
            for line in qt.read_text(path).splitlines():
                f = line.split(",")
                if len(f) < 12 or f[9] not in ("基本形", "*"):
                    continue
                try:
                    cost = int(f[3])
                except ValueError:
                    continue
                rows.append((cost, f[0], katakana_to_hiragana(f[11])))
            if not rows:
                continue
            rows.sort()
            n = len(rows)
            for i, (_, surface, reading) in enumerate(rows):
                rank = i / n
                for key in ((surface, reading), surface):
                    if rank < ranks.get(key, 2.0):
                        ranks[key] = rank
        return cls(ranks)

    def rank(self, word, reading):
        return self.ranks.get((word, reading), self.ranks.get(word, 1.0))


def difficulty(row, frequency):
    """Higher is harder, in kana of reading: the reading's length, plus up to
    FREQUENCY_WEIGHT for a rare word."""
    return len(row.reading) + FREQUENCY_WEIGHT * frequency.rank(row.word, row.reading)


def word_rng(seed, word):
    digest = hashlib.sha256(("%d:%s" % (seed, word)).encode("utf-8")).digest()
    return random.Random(int.from_bytes(digest[:8], "big"))


def record_key(index):
    """Key of the index-th easiest question (0-based) of a grade: drill d asks
    q(10d) first and q(10d-9) last."""
    drill = index // PER_DRILL + 1
    question = index % PER_DRILL + 1
    return "q%d" % (PER_DRILL * drill + 1 - question)


def order_rows(rows, frequency):
    """The rows easiest first; within each drill of ten, shorter readings
    first, so a drill starts gently too."""
    scored = sorted(rows, key=lambda r: (difficulty(r, frequency), r.word, r.reading))
    out = []
    for i in range(0, len(scored), PER_DRILL):
        drill = scored[i:i + PER_DRILL]
        out += sorted(drill, key=lambda r: (len(r.reading), difficulty(r, frequency), r.word))
    return out


def build_records(rows, dicts, frequency, seed):
    """[{word, reading, choices, sentence, meaning}] in asking order, or
    raises ValueError for a row that gets no fair choice set."""
    out = []
    for row in order_rows(rows, frequency):
        choices = kana.build_choices(row.reading, sorted(dicts.readings.get(row.word, ())),
                                     word_rng(seed, row.word))
        if choices is None:
            raise ValueError("%s %s: no fair choice set" % (row.word, row.reading))
        out.append({"word": row.word, "reading": row.reading, "choices": choices,
                    "sentence": row.sentence, "meaning": row.file_meaning()})
    return out


def format_file(records):
    """The question file: records q1..q300 in key order, each with its fields
    word, reading, choices, sentence and meaning (the meaning is left out of
    records that have none)."""
    lines = {}
    for i, c in enumerate(records):
        n = int(record_key(i)[1:])
        fields = [c["word"], c["reading"], c["choices"]]
        if c.get("sentence"):
            fields.append(c["sentence"])
        if c.get("meaning"):
            fields.append(c["meaning"])
        lines[n] = 'q%d = "%s";\n' % (n, ",".join(fields))
    return "".join(lines[n] for n in sorted(lines))


def words_of_file(path):
    """The words of a committed question file, for the coverage of a grade
    that has no table yet."""
    words = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = RECORD.match(line.rstrip("\n"))
            if m:
                words.append(m.group(2).split(",", 1)[0])
    return words


def coverage_lines(grade, words, dicts, source):
    missing = qt.uncovered(grade, words, dicts)
    total = len(dicts.grade_kanji(grade))
    return ["grade %d (%s): %d questions; kanji covered %d/%d"
            % (grade, source, len(words), total - len(missing), total),
            "  not covered: %s" % (" ".join(missing) if missing else "none")]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    data = os.path.normpath(os.path.join(here, "..", "data"))
    ap.add_argument("--tables", default=os.path.join(data, "table"))
    ap.add_argument("--data", default=data,
                    help="folder of the committed question files (kept for a grade with no table)")
    ap.add_argument("--out", default=data)
    ap.add_argument("--kanjidic", default="/usr/share/edict/kanjidic")
    ap.add_argument("--edict", default="/usr/share/edict/edict")
    ap.add_argument("--mecab-dic", default=MECAB_DIC)
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    args = ap.parse_args(argv)

    dicts = qt.Dictionaries.load(args.kanjidic, args.edict)
    if not glob.glob(os.path.join(args.mecab_dic, "*.csv")):
        sys.stderr.write("no mecab-ipadic sources in %s: run scripts/install-deps\n" % args.mecab_dic)
        return 1
    frequency = WordFrequency.load(args.mecab_dic)

    outputs, report, faults = {}, [], []
    tables = {}
    for g in GRADES:
        path = qt.table_path(args.tables, g)
        if not os.path.exists(path):
            continue
        rows, read_faults = qt.read_table(path)
        faults += read_faults
        tables[g] = rows
        faults += qt.check_table(g, rows, dicts)
    faults += qt.check_across(tables, dicts)
    if faults:
        for f in faults:
            sys.stderr.write(f + "\n")
        sys.stderr.write("question tables: %d faults; no file written\n" % len(faults))
        return 1

    for g in GRADES:
        name = "question%d.txt" % g
        if g in tables:
            records = build_records(tables[g], dicts, frequency, args.seed)
            outputs[name] = format_file(records)
            report += coverage_lines(g, [r["word"] for r in records], dicts, "table")
        else:
            committed = os.path.join(args.data, name)
            sys.stdout.write("grade %d: no table %s yet: keeping the committed %s\n"
                             % (g, os.path.relpath(qt.table_path(args.tables, g)), name))
            if os.path.abspath(committed) != os.path.abspath(os.path.join(args.out, name)):
                shutil.copyfile(committed, os.path.join(args.out, name))
            report += coverage_lines(g, words_of_file(committed), dicts, "committed file, no table yet")
    for name, text in outputs.items():
        with open(os.path.join(args.out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    text = "\n".join(report) + "\n"
    with open(os.path.join(args.out, "coverage.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

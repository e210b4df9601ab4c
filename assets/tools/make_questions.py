#!/usr/bin/python3
"""Generates assets/data/question1.txt .. question6.txt from the question tables.

Each grade's table (assets/data/table/grade<N>.tsv, written by hand, see
question_table.py) gives 300 questions: word, reading, sentence, meaning. The
generator orders them from easy (drill 1) to hard (drill 30) by how long the
reading is and how familiar the word is (the word costs of Debian's
mecab-ipadic, ranked within each part of speech; a compound the dictionary
lacks from the words the tagger cuts it into; from grade 4 on, familiarity
weighs more than length, a word a child can picture counts as more familiar
than one that names an idea, a proper name as no everyday word, and a word
is ranked by its own entry rather than its use as a suffix), gives each
question its ten
choice kana (kana.py: voiced and unvoiced partners, small kana, long vowels,
kana of the same row; never a set that spells another EDICT reading of the
word) and writes the records with five fields: word, reading, choices,
sentence, English meaning. It writes data/coverage.txt too, with the
order's figures: for each grade, how many of the first three drills' words
and of the last three's are everyday words by the frequency rank. A grade whose
table is not there yet keeps its committed question file, with a message.
Deterministic: the same tables and dictionaries give the same files byte for
byte.

Usage: make_questions.py [--tables DIR] [--data DIR] [--out DIR]
                         [--kanjidic FILE] [--edict FILE] [--mecab-dic DIR]
                         [--mecab FILE] [--tagger-dic DIR] [--seed N]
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
import propose_words as pw  # noqa: E402
import question_table as qt  # noqa: E402
import tagger  # noqa: E402

GRADES = qt.GRADES
DRILLS = 30
PER_DRILL = 10
DEFAULT_SEED = 20261222
MECAB_DIC = "/usr/share/mecab/dic/ipadic"
# How many kana of reading the least familiar word is worth more than the most familiar:
# in grades 1 to 3 length leads (their order reads right); from grade 4 on familiarity
# weighs more than the whole spread of reading lengths (one to eight kana), so the first
# drills hold the words children use every day rather than short abstract ones.
FREQUENCY_WEIGHT = {1: 3.0, 2: 3.0, 3: 3.0, 4: 8.0, 5: 8.0, 6: 8.0}
# From grade 4 on, how much less familiar a word naming an idea counts (its main sense
# abstract, see propose_words.concreteness: 批判, 処理, 保護), and how much more a word
# for a thing or act a child pictures (桜, 祖母, 骨): the frequency ranks come from
# grown-ups' text, where 政治 is commoner than 牛乳.
ABSTRACT_COST = {4: 0.3, 5: 0.3, 6: 0.3}
CONCRETE_GAIN = {4: 0.3, 5: 0.3, 6: 0.3}
# mecab-ipadic's files of proper names: tens of thousands of names at one default cost, so
# the names a newspaper prints often (宮城, 愛知) rank as the commonest words of all. From
# grade 4 on such a word counts as no more familiar than NAME_RANK: a child knows a few
# place names, and meets the prefectures in social studies through the year.
NAME_FILES = ("Noun.place.csv", "Noun.proper.csv", "Noun.name.csv", "Noun.org.csv")
NAME_RANK = {4: 0.5, 5: 0.5, 6: 0.5}
# mecab-ipadic's files of prefixes and suffixes: a suffix such as 郡 (山田郡) is common in
# text, the word asked alone far less. From grade 4 on a word with an entry of its own is
# ranked by that; in grades 1-3 by the commoner (目, 円 are everyday words and suffixes).
AFFIX_FILES = ("Prefix.csv", "Suffix.csv")
OWN_ENTRY_GRADES = (4, 5, 6)
# A word of frequency rank at most this is an everyday word in the order's figures.
EVERYDAY_RANK = 0.25
FIGURE_DRILLS = 3
RECORD = re.compile(r'^q(\d+) = "(.*)";$')


def katakana_to_hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "\u30a1" <= c <= "\u30f6" else c for c in text)


class WordFrequency:
    """How rare a word is, from 0 (the commonest of its part of speech) to 1
    (the rarest, or not in the dictionary): the rank of its word cost among
    the dictionary forms of its file of mecab-ipadic's sources (Noun.csv,
    Verb.csv, Adj.csv, ...), whose costs are only comparable within a file."""

    def __init__(self, ranks, names=frozenset(), affixes=None):
        self.ranks = ranks   # {(surface, hiragana reading) or surface: 0..1}
        self.names = names   # the keys whose rank is a proper name's (NAME_FILES)
        # ranks as a prefix or suffix (AFFIX_FILES), for a key with no entry of its own
        self.affixes = affixes or {}

    @classmethod
    def load(cls, folder):
        ranks, source, affixes = {}, {}, {}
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
                into = affixes if os.path.basename(path) in AFFIX_FILES else ranks
                for key in ((surface, reading), surface):
                    if rank < into.get(key, 2.0):
                        into[key] = rank
                        if into is ranks:
                            source[key] = os.path.basename(path)
        return cls(ranks, frozenset(k for k, f in source.items() if f in NAME_FILES), affixes)

    def is_name(self, word, reading):
        key = (word, reading) if (word, reading) in self.ranks else word
        return key in self.names

    def known(self, word, reading):
        return any((word, reading) in t or word in t for t in (self.ranks, self.affixes))

    def rank(self, word, reading, own_entry=False):
        """The commoner of a word's ranks as a word and as an affix; with
        own_entry, its rank as a word where it has one (郡 alone, not the
        suffix of 山田郡)."""
        # the entry with this reading first, then any entry of the surface
        for key in ((word, reading), word):
            got = [t.get(key) for t in (self.ranks, self.affixes)]
            if own_entry and got[0] is not None:
                return got[0]
            got = [g for g in got if g is not None]
            if got:
                return min(got)
        return 1.0

    def parts_rank(self, parts):
        """Rank of a compound from the (dictionary form, reading) of its
        parts: their mean, a part the dictionary lacks counting as the
        rarest."""
        if not parts:
            return 1.0
        return sum(self.rank(b, r) if r is not None else 1.0 for b, r in parts) / len(parts)


class Familiarity:
    """How familiar each word of the tables is, for the order: its frequency
    rank (0 the commonest), a compound the dictionary lacks (二年生, 誕生日)
    ranked from its parts, and from grade 4 on the concreteness of its main
    sense. Built once for all tables (one run of the tagger)."""

    def __init__(self, frequency, ranks, concrete, parts_scored=frozenset()):
        self.frequency = frequency
        self.ranks = ranks          # {(word, reading): frequency rank}
        self.concrete = concrete    # {(word, reading): -1, 0 or +1}
        self.parts_scored = parts_scored   # the (word, reading) ranked from their parts

    @classmethod
    def build(cls, tables, frequency, tool, edict_path=None, kanjidic_path=None):
        rows = [r for g in sorted(tables) for r in tables[g]]
        ranks = {(r.word, r.reading): frequency.rank(r.word, r.reading) for r in rows}
        unknown = sorted({r.word for r in rows if not frequency.known(r.word, r.reading)})
        scored = set()
        for word, tokens in zip(unknown, tool.tag(unknown) if unknown else []):
            parts = tagger.parts_of_word(tokens)
            if len(parts) > 1:
                for r in rows:
                    if r.word == word:
                        ranks[(r.word, r.reading)] = frequency.parts_rank(parts)
                        scored.add((r.word, r.reading))
        concrete = {}
        if edict_path and kanjidic_path:
            concrete = concreteness_of(rows, edict_path, kanjidic_path)
        return cls(frequency, ranks, concrete, frozenset(scored))

    def rank(self, word, reading):
        """The frequency rank alone (0..1), as the order's figures use it."""
        got = self.ranks.get((word, reading))
        return got if got is not None else self.frequency.rank(word, reading)

    def familiarity(self, grade, word, reading):
        """Lower is more familiar: the frequency rank, from grade 4 on less
        an idea's cost or plus a picturable word's gain."""
        f = self.rank(word, reading)
        if (word, reading) not in self.parts_scored and grade in OWN_ENTRY_GRADES:
            f = self.frequency.rank(word, reading, own_entry=True)
        if (word, reading) not in self.parts_scored and self.frequency.is_name(word, reading):
            f = max(f, NAME_RANK.get(grade, 0.0))
        c = self.concrete.get((word, reading), 0)
        if c < 0:
            f += ABSTRACT_COST.get(grade, 0.0)
        elif c > 0:
            f -= CONCRETE_GAIN.get(grade, 0.0)
        return f


def concreteness_of(rows, edict_path, kanjidic_path):
    """{(word, reading): concreteness of its EDICT entry's main sense}, by the
    rules the word proposer uses (propose_words.concreteness)."""
    wanted = {(r.word, r.reading) for r in rows}
    words = {w for w, _ in wanted}
    entries = {}
    for line in qt.read_text(edict_path).splitlines()[1:]:
        if line.split(" ", 1)[0] not in words:
            continue
        e = pw.parse_edict_line(line)
        if e and (e["word"], e["reading"]) in wanted:
            entries.setdefault((e["word"], e["reading"]), e)
    details = pw.parse_kanjidic_details(qt.read_text(kanjidic_path))
    out = {}
    for (word, reading), e in entries.items():
        native = pw.on_readings_used(word, reading, details) == 0
        single = sum(1 for c in word if qt.is_kanji(c)) == 1
        out[(word, reading)] = pw.concreteness(e, native or single)
    return out


def difficulty(row, familiarity, grade=1):
    """Higher is harder, in kana of reading: the reading's length, plus up to
    the grade's FREQUENCY_WEIGHT for an unfamiliar word. `familiarity` is a
    Familiarity or a plain WordFrequency."""
    if isinstance(familiarity, WordFrequency):
        f = familiarity.rank(row.word, row.reading)
    else:
        f = familiarity.familiarity(grade, row.word, row.reading)
    return len(row.reading) + FREQUENCY_WEIGHT.get(grade, 3.0) * f


def order_figures(words, familiarity, drills=FIGURE_DRILLS):
    """(everyday words among the first `drills` drills' words, their count,
    the same for the last drills) of a grade's words in asking order, an
    everyday word being one of frequency rank at most EVERYDAY_RANK."""
    n = drills * PER_DRILL
    first, last = words[:n], words[-n:]

    def everyday(ws):
        return sum(1 for w, r in ws if familiarity.rank(w, r) <= EVERYDAY_RANK)
    return everyday(first), len(first), everyday(last), len(last)


def figure_line(grade, figures):
    a, n, b, m = figures
    return ("grade %d order: everyday words (frequency rank <= %.2f) in drills 1-%d %d/%d "
            "(%d%%), in drills %d-%d %d/%d (%d%%)"
            % (grade, EVERYDAY_RANK, FIGURE_DRILLS, a, n, round(100.0 * a / n) if n else 0,
               DRILLS - FIGURE_DRILLS + 1, DRILLS, b, m, round(100.0 * b / m) if m else 0))


def word_rng(seed, word):
    digest = hashlib.sha256(("%d:%s" % (seed, word)).encode("utf-8")).digest()
    return random.Random(int.from_bytes(digest[:8], "big"))


def record_key(index):
    """Key of the index-th easiest question (0-based) of a grade: drill d asks
    q(10d) first and q(10d-9) last."""
    drill = index // PER_DRILL + 1
    question = index % PER_DRILL + 1
    return "q%d" % (PER_DRILL * drill + 1 - question)


def order_rows(rows, familiarity, grade=1):
    """The rows easiest first; within each drill of ten, shorter readings
    first, so a drill starts gently too."""
    def cost(r):
        return difficulty(r, familiarity, grade)
    scored = sorted(rows, key=lambda r: (cost(r), r.word, r.reading))
    out = []
    for i in range(0, len(scored), PER_DRILL):
        drill = scored[i:i + PER_DRILL]
        out += sorted(drill, key=lambda r: (len(r.reading), cost(r), r.word))
    return out


def build_records(rows, dicts, familiarity, seed, grade=1):
    """[{word, reading, choices, sentence, meaning}] in asking order, or
    raises ValueError for a row that gets no fair choice set."""
    out = []
    for row in order_rows(rows, familiarity, grade):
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
    ap.add_argument("--mecab-dic", default=MECAB_DIC,
                    help="mecab-ipadic's sources, for the word costs")
    ap.add_argument("--mecab", default=tagger.MECAB)
    ap.add_argument("--tagger-dic", default=tagger.MECAB_DIC,
                    help="the tagger's compiled dictionary, to cut compounds into words")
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

    try:
        familiarity = Familiarity.build(tables, frequency, tagger.Tagger(args.mecab, args.tagger_dic),
                                        args.edict, args.kanjidic)
    except OSError as e:
        sys.stderr.write("%s\n" % e)
        return 1
    figures = []
    for g in GRADES:
        name = "question%d.txt" % g
        if g in tables:
            records = build_records(tables[g], dicts, familiarity, args.seed, g)
            outputs[name] = format_file(records)
            report += coverage_lines(g, [r["word"] for r in records], dicts, "table")
            figures.append(figure_line(g, order_figures(
                [(r["word"], r["reading"]) for r in records], familiarity)))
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
    text = "\n".join(report + figures) + "\n"
    with open(os.path.join(args.out, "coverage.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

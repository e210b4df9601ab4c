"""The question tables (assets/data/table/grade1.tsv .. grade6.tsv) and their rules.

A table holds the 300 questions of one school grade, written by hand:

    word<TAB>reading<TAB>sentence<TAB>meaning      (the header line, then 300 rows)

word is the word as shown (kanji, okurigana as in EDICT), reading the hiragana
reading a child gives, sentence a short Japanese sentence holding the word as
written, meaning a short English meaning (";" between two senses). The rules
every row, every table and the six tables together must follow are checked
here, against KANJIDIC (school grades) and EDICT (readings); the generator
(make_questions.py) and the content checks (tests/content) both use them.
Pure functions over text and dictionaries; file access only in the readers.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kana  # noqa: E402
import line_layout  # noqa: E402

GRADES = range(1, 7)
ROWS_PER_GRADE = 300
HEADER = ["word", "reading", "sentence", "meaning"]
MAX_READING = 8            # the reading label and the ten fish
MAX_SENTENCE = 26          # characters; more never fits the card's two lines
AIM_SENTENCE = 14          # one line of the card on most screens
MAX_MEANING = 40
IDEOGRAPHIC_SPACE = "\u3000"
SENTENCE_ENDS = "。！？"
# Phrases stand apart in the sentences of the first two grades, as in children's books.
SPACED_GRADES = (1, 2)
# Characters a sentence may hold besides kanji, hiragana and katakana.
SENTENCE_MARKS = set("、。！？「」『』・ー〜" + IDEOGRAPHIC_SPACE)
# The answer is not spelled in its sentence: the reading (from two kana on), or its
# first SPELLED_PREFIX kana, in a run of hiragana within SPELLED_REACH characters of the
# word (歌を　うたおう gives うた away; a child copies what it sees next to the word).
SPELLED_PREFIX = 3
SPELLED_REACH = 8
# A sentence frame (the sentence with its word taken out) serves at most this many words.
MAX_FRAME_USES = 2
# English words unfit for a children's screen, matched as whole words (so place names
# such as Gunma never trip on "gun").
UNFIT_ENGLISH = frozenset("""
rape raped rapes sex sexy sexual naked nude kill kills killed killing murder murdered
suicide corpse die dies died dead death drunk drunken beer wine whisky liquor booze
cigarette cigarettes tobacco cigar drug drugs gun guns bomb bombs war wars weapon
weapons bloody hell damn stupid idiot fool ugly fat fatty crap bastard
""".split())
# The question file's separators (its reader trims quotes from a record's ends, and has
# no escapes: a double quote inside would end the value for other readers).
FILE_SEPARATORS = set(",;=\"")


def read_text(path):
    """Text of a dictionary file in UTF-8 or, as Debian ships them, EUC-JP."""
    data = open(path, "rb").read()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("euc_jp", errors="replace")


class Dictionaries:
    """What the rules need of KANJIDIC and EDICT: school grades of the kanji and
    every reading EDICT lists for a written word (katakana ones included)."""

    def __init__(self, grades, readings, glosses=None):
        self.grades = grades        # {kanji: school grade 1-6}
        self.readings = readings    # {word: set of readings}
        # {(word, reading): set of EDICT gloss texts, "(P)" left out}: two spellings
        # with the same reading and the same gloss text are one word
        self.glosses = glosses or {}

    @classmethod
    def load(cls, kanjidic_path, edict_path):
        grades = {}
        for line in read_text(kanjidic_path).splitlines():
            if not line or line.startswith("#"):
                continue
            parts = line.split(" ")
            for f in parts[2:]:
                if f.startswith("{"):
                    break
                if f[:1] == "G" and f[1:].isdigit() and 1 <= int(f[1:]) <= 6:
                    grades[parts[0]] = int(f[1:])
        readings, glosses = {}, {}
        for line in read_text(edict_path).splitlines()[1:]:
            head, _, body = line.partition(" /")
            if " [" in head:
                w, r = head.split(" [", 1)
                r = r.rstrip("]")
                readings.setdefault(w, set()).add(r)
                glosses.setdefault((w, r), set()).add(gloss_text(body))
        return cls(grades, readings, glosses)

    def grade_kanji(self, grade):
        return {k for k, g in self.grades.items() if g == grade}


def gloss_text(body):
    """An EDICT line's glosses without the common-word mark, for telling
    whether two spellings are one word."""
    return "/".join(p for p in body.strip("/").split("/") if p != "(P)")


def is_kanji(ch):
    return "\u4e00" <= ch <= "\u9fff" or "\u3400" <= ch <= "\u4dbf" or ch == "\u3005"


def is_katakana(ch):
    return "\u30a1" <= ch <= "\u30fa" or ch == "\u30fc"


def skeleton(word):
    """The kanji of a word in order: 入口 and 入り口 share 入口."""
    return "".join(c for c in word if not kana.is_hiragana(c))


# ---------------------------------------------------------------- reading a table

class Row:
    __slots__ = ("line", "word", "reading", "sentence", "meaning")

    def __init__(self, line, word, reading, sentence, meaning):
        self.line, self.word, self.reading = line, word, reading
        self.sentence, self.meaning = sentence, meaning

    def file_meaning(self):
        """The meaning as the question file holds it: ";" separates the
        file's records, so two senses stand apart with " / "."""
        return " / ".join(p.strip() for p in self.meaning.split(";") if p.strip())


def parse_table(text, name):
    """(rows, faults) of one table's text; name prefixes the fault lines."""
    faults = []
    rows = []
    if text.startswith("\ufeff"):
        faults.append("%s: starts with a byte-order mark" % name)
        text = text[1:]
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines or lines[0].rstrip("\r").split("\t") != HEADER:
        faults.append("%s:1: the first line must be the header %s"
                      % (name, "<TAB>".join(HEADER)))
        start = 0 if lines and "\t" in lines[0] and lines[0].split("\t")[0] != "word" else 1
    else:
        start = 1
    for i in range(start, len(lines)):
        raw = lines[i]
        where = "%s:%d" % (name, i + 1)
        if raw.endswith("\r"):
            faults.append("%s: ends with a carriage return (save with plain line feeds)" % where)
            raw = raw.rstrip("\r")
        if not raw.strip():
            faults.append("%s: empty line" % where)
            continue
        cells = raw.split("\t")
        if len(cells) != 4:
            faults.append("%s: %d tab-separated fields, not 4: %r" % (where, len(cells), raw))
            continue
        stripped = [c.strip(" ") for c in cells]
        if stripped != cells:
            faults.append("%s: blanks around a field" % where)
        rows.append(Row(i + 1, *stripped))
    return rows, faults


def read_table(path):
    """(rows, faults) of a table file; no rows and one fault when it cannot be read."""
    name = os.path.basename(path)
    try:
        raw = open(path, "rb").read()
    except OSError as e:
        return [], ["%s: cannot read (%s)" % (name, e)]
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        return [], ["%s: not UTF-8 (%s)" % (name, e)]
    return parse_table(text, name)


def table_path(folder, grade):
    return os.path.join(folder, "grade%d.tsv" % grade)


# ---------------------------------------------------------------- rules of one row

def check_row(grade, row, dicts, layout=None):
    """Faults of one row of the given grade's table, each a short sentence."""
    out = []
    word, reading, sentence, meaning = row.word, row.reading, row.sentence, row.meaning
    for name, value in (("word", word), ("reading", reading), ("sentence", sentence),
                        ("meaning", meaning)):
        if not value:
            out.append("empty %s" % name)
        if "," in value:
            out.append("ASCII comma in the %s (use 、 in Japanese; ';' between senses)" % name)
        bad = set(value) & (FILE_SEPARATORS - {","} - ({";"} if name == "meaning" else set()))
        if bad:
            out.append("%s holds %s, which the question file cannot carry"
                       % (name, " ".join(sorted(bad))))
        if value[:1] == "'" or value[-1:] == "'":
            out.append("%s starts or ends with ', which the question file's reader trims" % name)
    if not word or not reading or not sentence or not meaning:
        return out

    # the word and its reading
    ks = [c for c in word if not kana.is_hiragana(c)]
    if not ks:
        out.append("word %s has no kanji" % word)
    for k in ks:
        g = dicts.grades.get(k)
        if g is None:
            out.append("word %s holds %s, which is not a school kanji" % (word, k))
        elif g > grade:
            out.append("word %s holds %s of grade %d" % (word, k, g))
    if ks and not any(dicts.grades.get(k) == grade for k in ks):
        out.append("word %s has no kanji of grade %d" % (word, grade))
    if not kana.is_hiragana_text(reading):
        out.append("reading %s is not all hiragana" % reading)
    elif len(reading) > MAX_READING:
        out.append("reading %s is longer than %d kana" % (reading, MAX_READING))
    listed = dicts.readings.get(word)
    if listed is None:
        out.append("%s is not an EDICT word (write it as EDICT does)" % word)
    elif reading not in listed:
        out.append("%s is not an EDICT reading of %s (EDICT has %s)"
                   % (reading, word, " ".join(sorted(listed))))
    elif kana.is_hiragana_text(reading):
        others = sorted(o for o in listed if o != reading and kana.is_hiragana_text(o))
        spelled = [o for o in others if kana.spellable(o, reading)]
        if spelled:
            out.append("no fair choice set: the reading's own kana also spell the reading %s of %s"
                       % (" ".join(spelled), word))

    # the sentence
    out += check_sentence(grade, word, sentence, dicts)
    if layout is not None:
        out += layout.faults(sentence, "sentence")

    spelled = spelled_answer(word, reading, sentence)
    if spelled:
        out.append("sentence %s spells the answer: %s stands next to the word"
                   % (sentence, spelled))

    # the meaning
    unfit = unfit_words(meaning)
    if unfit:
        out.append("meaning %r holds %s, unfit for a children's screen"
                   % (meaning, " ".join(unfit)))
    if any(not (" " <= c <= "~") for c in meaning):
        out.append("meaning %r holds characters other than plain ASCII" % meaning)
    if len(row.file_meaning()) > MAX_MEANING:
        out.append("meaning %r is longer than %d characters" % (meaning, MAX_MEANING))
    if meaning != meaning.strip() or "  " in meaning:
        out.append("meaning %r has extra blanks" % meaning)
    if layout is not None:
        out += layout.faults(row.file_meaning(), "meaning")
    return out


def check_sentence(grade, word, sentence, dicts):
    out = []
    if word not in sentence:
        out.append("sentence %s does not hold the word %s as written" % (sentence, word))
    if sentence[-1:] not in SENTENCE_ENDS:
        out.append("sentence %s does not end with 。, ！ or ？" % sentence)
    if len(sentence) > MAX_SENTENCE:
        out.append("sentence %s has %d characters, more than %d"
                   % (sentence, len(sentence), MAX_SENTENCE))
    rest = sentence.replace(word, IDEOGRAPHIC_SPACE) if word else sentence
    for c in sorted(set(rest), key=rest.index):
        if is_kanji(c):
            g = dicts.grades.get(c)
            if grade == 1:
                out.append("sentence %s holds the kanji %s besides the word: grade 1 sentences "
                           "are kana apart from the word" % (sentence, c))
            elif g is None:
                out.append("sentence %s holds %s, which is not a school kanji" % (sentence, c))
            elif g >= grade:
                out.append("sentence %s holds %s of grade %d: other kanji must be of a lower "
                           "grade than %d" % (sentence, c, g, grade))
        elif not (kana.is_hiragana(c) or is_katakana(c) or c in SENTENCE_MARKS):
            if " " <= c <= "~":
                out.append("sentence %s holds the ASCII character %r (use full-width marks, "
                           "numbers in kanji or kana)" % (sentence, c))
            else:
                out.append("sentence %s holds %r, not a kana, kanji or Japanese mark"
                           % (sentence, c))
    if grade in SPACED_GRADES:
        if IDEOGRAPHIC_SPACE not in sentence:
            out.append("sentence %s has no ideographic space (U+3000) between its phrases"
                       % sentence)
    sp = IDEOGRAPHIC_SPACE
    if sentence.startswith(sp) or sentence.endswith(sp) or sp * 2 in sentence:
        out.append("sentence %s has a space at an end or two in a row" % sentence)
    if any(sp + m in sentence for m in "、。！？」"):
        out.append("sentence %s has a space before a mark" % sentence)
    return out


def spelled_answer(word, reading, sentence):
    """The kana that give the answer away, or None: the reading (two kana or
    more) or its first SPELLED_PREFIX kana in a run of hiragana within
    SPELLED_REACH characters before or after the word."""
    at = sentence.find(word)
    if at < 0 or len(reading) < 2:
        return None
    keys = [reading] + ([reading[:SPELLED_PREFIX]] if len(reading) > SPELLED_PREFIX else [])
    near = (sentence[max(at - SPELLED_REACH, 0):at],
            sentence[at + len(word):at + len(word) + SPELLED_REACH])
    for side in near:
        for run in re.findall("[\u3041-\u3093]+", side):
            for k in keys:
                if k in run:
                    return k
    return None


def unfit_words(meaning):
    """The words of an English meaning on UNFIT_ENGLISH, in order."""
    return [w for w in re.findall(r"[a-z]+", meaning.lower()) if w in UNFIT_ENGLISH]


def sentence_frame(word, sentence):
    """The sentence with its word taken out and without the phrase spaces, so
    the same frame is found across grades."""
    return sentence.replace(word, "\uff3f", 1).replace(IDEOGRAPHIC_SPACE, "")


# ---------------------------------------------------------------- rules of a table

def check_table(grade, rows, dicts, layout=None, name=None):
    """Faults of one grade's table: every row, the count, duplicates, coverage."""
    name = name or "grade%d.tsv" % grade
    out = []
    for row in rows:
        for f in check_row(grade, row, dicts, layout):
            out.append("%s:%d %s: %s" % (name, row.line, row.word, f))
    if len(rows) != ROWS_PER_GRADE:
        out.append("%s: %d rows, not %d" % (name, len(rows), ROWS_PER_GRADE))
    seen_word, seen_sense, seen_variant = {}, {}, {}
    for row in rows:
        where = "%s:%d %s" % (name, row.line, row.word)
        if row.word in seen_word:
            out.append("%s: the word is asked already on line %d" % (where, seen_word[row.word]))
        seen_word.setdefault(row.word, row.line)
        sense = (row.reading, row.meaning.lower())
        if sense in seen_sense:
            out.append("%s: same reading and meaning as line %d" % (where, seen_sense[sense]))
        seen_sense.setdefault(sense, row.line)
        variant = (row.reading, skeleton(row.word))
        if variant in seen_variant and seen_variant[variant][1] != row.word:
            out.append("%s: another spelling of %s on line %d (same kanji, same reading)"
                       % (where, seen_variant[variant][1], seen_variant[variant][0]))
        seen_variant.setdefault(variant, (row.line, row.word))
    missing = uncovered(grade, [r.word for r in rows], dicts)
    if missing:
        out.append("%s: kanji of grade %d in no word: %s" % (name, grade, " ".join(missing)))
    return out


def uncovered(grade, words, dicts):
    """The kanji of the grade that none of the words holds, in code order."""
    used = set("".join(words))
    return sorted(dicts.grade_kanji(grade) - used)


def check_across(tables, dicts=None):
    """Faults between grades: {grade: rows}. No word, and no reading with the
    same meaning or the same kanji, in two grades; with the dictionaries, no
    word in two spellings in any grades (大ぜい and 大勢: the same reading and
    EDICT entry, one spelling's kanji among the other's); no sentence frame
    used more than MAX_FRAME_USES times."""
    out = []
    if dicts is not None:
        out += same_word_spelled_twice(tables, dicts)
    out += frames_used_too_often(tables)
    first_word, first_sense, first_variant = {}, {}, {}
    for grade in sorted(tables):
        for row in tables[grade]:
            where = "grade%d.tsv:%d %s" % (grade, row.line, row.word)
            for table, key in ((first_word, row.word),
                               (first_sense, (row.reading, row.meaning.lower())),
                               (first_variant, (row.reading, skeleton(row.word)))):
                had = table.get(key)
                if had and had[0] != grade:
                    what = {id(first_word): "the same word",
                            id(first_sense): "the same reading and meaning",
                            id(first_variant): "the same kanji and reading"}[id(table)]
                    out.append("%s: %s as grade%d.tsv:%d %s"
                               % (where, what, had[0], had[1], had[2]))
                table.setdefault(key, (grade, row.line, row.word))
    return out


def same_word_spelled_twice(tables, dicts):
    """Rows that ask a word another row already asks in another spelling:
    same reading, same EDICT gloss text, and the kanji of one spelling among
    the kanji of the other (早い and 速い, two words a school teaches apart,
    share EDICT's glosses but not their kanji)."""
    out = []
    first = {}    # (reading, gloss text) -> [(grade, line, word)]
    for grade in sorted(tables):
        for row in tables[grade]:
            where = "grade%d.tsv:%d %s" % (grade, row.line, row.word)
            told = set()
            for text in sorted(dicts.glosses.get((row.word, row.reading), ())):
                key = (row.reading, text)
                for g, line, word in first.get(key, []):
                    a, b = skeleton(word), skeleton(row.word)
                    if word != row.word and word not in told and (
                            set(a) <= set(b) or set(b) <= set(a)):
                        told.add(word)
                        out.append("%s: the same word as grade%d.tsv:%d %s in another spelling"
                                   % (where, g, line, word))
                first.setdefault(key, []).append((grade, row.line, row.word))
    return out


def frames_used_too_often(tables):
    """Rows whose sentence frame more than MAX_FRAME_USES rows use, named on
    each row after the limit."""
    out = []
    seen = {}
    for grade in sorted(tables):
        for row in tables[grade]:
            frame = sentence_frame(row.word, row.sentence)
            had = seen.setdefault(frame, [])
            if len(had) >= MAX_FRAME_USES:
                out.append("grade%d.tsv:%d %s: the sentence frame %s is used already by %s"
                           % (grade, row.line, row.word, frame,
                              ", ".join("grade%d %s" % (g, w) for g, w in had)))
            had.append((grade, row.word))
    return out

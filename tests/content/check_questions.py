#!/usr/bin/python3
"""Checks the question tables and every shipped question file.

The tables (assets/data/table/grade<N>.tsv) are checked against KANJIDIC and
EDICT with the rules of assets/tools/question_table.py: readings, grades of
the word's kanji, coverage of the grade's kanji, duplicates within and across
grades, no fair choice set, kanji of the sentence, the word in its sentence,
separators, and the sentence's and meaning's lines on every screen the game is
tried on (the font's own widths, the engine's line breaking).

Each question file is cut into entries and fields with the game's rules
(entries at ";", key and value at "=", blanks and quotes trimmed at both ends,
fields at ",", characters by UTF-8 lead byte), then every record q1..q300 of
each grade must be playable and follow the content rules: reading of one to
eight hiragana, ten choice characters holding every reading character, a word
of kanji of the grade or lower (at least one of the grade) and hiragana, no
word twice in a grade or across grades, and no choice set that also spells
another dictionary reading of the word. A file made from a table has five
fields (the sentence, then the English meaning) and holds exactly the table's
rows. A grade whose table is not written yet is checked on its committed
four-field file as before, with a message saying so; a five-field file whose
table has gone is a fault.

The tagger (mecab) reads every table sentence: where it reads the word
otherwise than the row's reading, the row is a fault unless the reviewed list
tagger_exceptions.tsv beside this file holds it (grade, word, the tagger's
reading, why the row is right all the same); an entry that no row needs any
more is a fault too, so the list stays a list of the tagger's own mistakes.

Usage: check_questions.py --data DIR [--tables DIR] --kanjidic FILE [--edict FILE] [--font FILE]
                          [--mecab FILE] [--mecab-dic DIR] [--tagger-exceptions FILE]
Prints one line per fault and exits 1 when there is any.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "tools"))
import question_table  # noqa: E402
import tagger  # noqa: E402

GRADES = range(1, 7)
RECORDS = 300
TAGGER_EXCEPTIONS = os.path.join(HERE, "tagger_exceptions.tsv")
EXCEPTIONS_HEADER = ["grade", "word", "tagger", "reason"]
TRIM = " \t\x0b\r\n\"'"


def trim(text):
    return text.strip(TRIM)


def split_entries(text, sep):
    """Pieces as the game's splitter gives them: empty pieces between
    separators dropped, pieces trimmed."""
    out = []
    rest = text
    while True:
        pos = rest.find(sep)
        if pos < 0:
            break
        if pos > 0:
            out.append(trim(rest[:pos]))
        rest = rest[pos + 1:]
    if rest:
        out.append(trim(rest))
    return out


def parse_table(raw):
    """Key/value table of one file's bytes, first entry of a key wins."""
    text = raw.decode("latin-1")  # byte-wise like the game; UTF-8 kept intact
    table = {}
    for entry in split_entries(text, ";"):
        parts = split_entries(entry, "=")
        if len(parts) >= 2 and parts[0] not in table:
            table[parts[0]] = parts[1]
    return {k.encode("latin-1").decode("utf-8", "replace"):
            v.encode("latin-1") for k, v in table.items()}


def fields(value):
    """Fields of a record as the quiz reads them: a trailing comma opens no
    further field."""
    out = value.split(b",")
    if len(out) > 1 and out[-1] == b"":
        out.pop()
    return out


def each_char(data):
    """Characters by UTF-8 lead byte, as the quiz cuts them."""
    out = []
    i = 0
    while i < len(data):
        b = data[i]
        n = 1 if b < 0x80 else 2 if b <= 0xDF else 3 if b <= 0xEF else 4
        out.append(data[i:i + n])
        i += n
    return out


def is_hiragana(ch):
    return 0x3041 <= ord(ch) <= 0x3093


def read_dictionary(path):
    data = open(path, "rb").read()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("euc_jp", errors="replace")


def kanji_grades(path):
    grades = {}
    for line in read_dictionary(path).splitlines():
        if line.startswith("#") or not line:
            continue
        parts = line.split(" ")
        for f in parts[2:]:
            if f.startswith("{"):
                break
            if f[:1] == "G" and f[1:].isdigit() and 1 <= int(f[1:]) <= 6:
                grades[parts[0]] = int(f[1:])
    return grades


def dictionary_readings(path):
    readings = {}
    for line in read_dictionary(path).splitlines()[1:]:
        head = line.split(" /", 1)[0]
        if " [" in head:
            w, r = head.split(" [", 1)
            readings.setdefault(w, set()).add(r.rstrip("]"))
    return readings


def check_grade(grade, raw, grades, readings, seen_words, faults, table_rows=None):
    """Faults of one question file. table_rows: the grade's table, when the
    file is made from one (five fields, the table's rows exactly); None for a
    committed four-field file of a grade with no table yet."""
    def fault(key, what):
        faults.append("question%d.txt %s: %s" % (grade, key, what))

    if raw.startswith(b"\xef\xbb\xbf"):
        fault("-", "starts with a byte-order mark")
    try:
        raw.decode("utf-8")
    except UnicodeDecodeError as e:
        fault("-", "not UTF-8 (%s)" % e)
        return
    table = parse_table(raw)
    words = {}
    for n in range(1, RECORDS + 1):
        key = "q%d" % n
        if key not in table:
            fault(key, "not defined")
            continue
        value = table[key]
        fs = fields(value)
        want = 4 if table_rows is None else 5
        if len(fs) != want:
            fault(key, "has %d fields, not %d" % (len(fs), want))
            continue
        word, reading, choices, note = (f.decode("utf-8") for f in fs[:4])
        meaning = fs[4].decode("utf-8") if len(fs) > 4 else None
        rchars = each_char(fs[1])
        cchars = each_char(fs[2])
        if not word:
            fault(key, "empty word")
        if not rchars:
            fault(key, "empty reading")
        if len(cchars) < 10:
            fault(key, "only %d choice characters" % len(cchars))
        missing = [c.decode("utf-8", "replace") for c in rchars
                   if c not in cchars[:10]]
        if missing:
            fault(key, "reading characters %s not among the first ten choices"
                  % "".join(missing))
        if len(set(cchars[:10])) != len(cchars[:10]):
            fault(key, "a choice character appears twice")
        if not (1 <= len(reading) <= 8) or not all(is_hiragana(c) for c in reading):
            fault(key, "reading %s is not 1 to 8 hiragana" % reading)
        if not all(is_hiragana(c) for c in choices):
            fault(key, "choices %s are not all hiragana" % choices)
        ks = [c for c in word if not is_hiragana(c)]
        if not ks:
            fault(key, "word %s has no kanji" % word)
        for k in ks:
            if k not in grades or grades[k] > grade:
                fault(key, "word %s holds %s, not a kanji of grade 1 to %d"
                      % (word, k, grade))
        if ks and not any(grades.get(k) == grade for k in ks):
            fault(key, "word %s has no kanji of grade %d" % (word, grade))
        if word in words:
            fault(key, "word %s already asked as %s" % (word, words[word]))
        words[word] = key
        if word in seen_words:
            fault(key, "word %s already asked in %s" % (word, seen_words[word]))
        if meaning is None and (len(note) > 32 or not note):
            fault(key, "second line %r is empty or longer than 32" % note)
        if meaning is not None:
            if not note or not meaning:
                fault(key, "empty sentence or meaning")
            row = table_rows.get(word)
            if row is None:
                fault(key, "word %s is not in the grade's table" % word)
            elif (reading, note, meaning) != (row.reading, row.sentence, row.file_meaning()):
                fault(key, "differs from the table's row for %s: run "
                      "assets/tools/make_questions.py" % word)
        if readings is not None:
            if reading not in readings.get(word, ()):
                fault(key, "%s is not a dictionary reading of %s" % (reading, word))
            for other in readings.get(word, ()):
                if other != reading and set(other) <= set(choices[:10]):
                    fault(key, "choices %s also spell the reading %s"
                          % (choices, other))
    check_order(table, fault)
    for w, key in words.items():
        seen_words.setdefault(w, "question%d.txt %s" % (grade, key))


def reading_length(table, n):
    value = table.get("q%d" % n)
    fs = fields(value) if value else []
    return len(each_char(fs[1])) if len(fs) > 1 else 0


def check_order(table, fault):
    """Drills get harder from 1 to 30, and so do the questions within a
    drill in the order they are asked (question 1 of drill d is q(10d))."""
    first = sum(reading_length(table, 10 * d) for d in range(1, 31))
    last = sum(reading_length(table, 10 * d - 9) for d in range(1, 31))
    if first > last:
        fault("-", "first questions of the drills have longer readings (%d) "
              "than the last ones (%d)" % (first, last))
    early = sum(reading_length(table, n) for n in range(1, 31))
    late = sum(reading_length(table, n) for n in range(271, 301))
    if early >= late:
        fault("-", "drills 1 to 3 are not easier than drills 28 to 30 "
              "(reading characters %d against %d)" % (early, late))


def read_exceptions(text, name="tagger_exceptions.tsv"):
    """({(grade, word): (tagger's reading, reason)}, faults) of the reviewed
    list of the tagger's mistakes."""
    out, faults = {}, []
    lines = text.split("\n")
    if not lines or lines[0].split("\t") != EXCEPTIONS_HEADER:
        return out, ["%s:1: the first line must be the header %s"
                     % (name, "<TAB>".join(EXCEPTIONS_HEADER))]
    for i, line in enumerate(lines[1:], 2):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) != 4 or not cells[0].isdigit() or not cells[3].strip():
            faults.append("%s:%d: not grade<TAB>word<TAB>tagger's reading<TAB>reason: %r"
                          % (name, i, line))
            continue
        key = (int(cells[0]), cells[1])
        if key in out:
            faults.append("%s:%d: %s of grade %s is listed twice" % (name, i, cells[1], cells[0]))
        out[key] = (cells[2], cells[3])
    return out, faults


def check_tagged_readings(tables, tagged, exceptions):
    """Faults of the rows whose sentence the tagger reads otherwise.
    tables: {grade: rows}; tagged: {(grade, word): tokens of its sentence};
    exceptions: read_exceptions' map."""
    out = []
    used = set()
    for grade in sorted(tables):
        for row in tables[grade]:
            tokens = tagged.get((grade, row.word))
            if tokens is None:
                continue
            got = tagger.reading_in_sentence(tokens, row.sentence, row.word, row.reading)
            if got is None or got == row.reading:
                continue
            key = (grade, row.word)
            listed = exceptions.get(key)
            if listed and listed[0] == got:
                used.add(key)
                continue
            out.append("grade%d.tsv:%d %s: the tagger reads %s in %s, not %s: mend the sentence, "
                       "or list it in tagger_exceptions.tsv with the reason once reviewed"
                       % (grade, row.line, row.word, got, row.sentence, row.reading))
    for key in sorted(set(exceptions) - used):
        out.append("tagger_exceptions.tsv: %s of grade %d is read as listed (%s) by no row any "
                   "more: take it out" % (key[1], key[0], exceptions[key][0]))
    return out


def tag_tables(tables, tool):
    """{(grade, word): tokens} of every table sentence, by one run of the tagger."""
    keys, lines = [], []
    for grade in sorted(tables):
        for row in tables[grade]:
            keys.append((grade, row.word))
            lines.append(row.sentence)
    return dict(zip(keys, tool.tag(lines)))


def file_fields(raw):
    """Field counts of a question file's records."""
    return {len(fields(v)) for v in parse_table(raw).values()}


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--data", required=True)
    ap.add_argument("--tables", help="folder of the question tables (default DATA/table)")
    ap.add_argument("--kanjidic", required=True)
    ap.add_argument("--edict")
    ap.add_argument("--font", help="the game's font, for the lines on each screen")
    ap.add_argument("--mecab", default=tagger.MECAB)
    ap.add_argument("--mecab-dic", default=tagger.MECAB_DIC)
    ap.add_argument("--tagger-exceptions", default=TAGGER_EXCEPTIONS)
    args = ap.parse_args(argv)
    tables_dir = args.tables or os.path.join(args.data, "table")
    grades = kanji_grades(args.kanjidic)
    readings = dictionary_readings(args.edict) if args.edict else None
    dicts = (question_table.Dictionaries.load(args.kanjidic, args.edict)
             if args.edict else None)
    layout = None
    if args.font:
        import line_layout
        layout = line_layout.NoteLayout(args.font)
    faults = []
    notes = []
    seen = {}
    tables = {}
    for g in GRADES:
        path = os.path.join(args.data, "question%d.txt" % g)
        try:
            raw = open(path, "rb").read()
        except OSError as e:
            faults.append("question%d.txt: cannot read (%s)" % (g, e))
            continue
        table_file = question_table.table_path(tables_dir, g)
        rows = None
        if os.path.exists(table_file):
            rows, read_faults = question_table.read_table(table_file)
            faults += read_faults
            tables[g] = rows
            if dicts is not None:
                faults += question_table.check_table(g, rows, dicts, layout)
            rows = {r.word: r for r in rows}
        elif 5 in file_fields(raw):
            faults.append("question%d.txt: made from a table, but %s is missing"
                          % (g, os.path.basename(table_file)))
            continue
        else:
            notes.append("grade %d: no table %s yet: checking the committed question%d.txt "
                         "(four fields) as before" % (g, os.path.basename(table_file), g))
        check_grade(g, raw, grades, readings, seen, faults, rows)
    faults += question_table.check_across(tables, dicts)
    if tables:
        try:
            tagged = tag_tables(tables, tagger.Tagger(args.mecab, args.mecab_dic))
            exceptions, read_faults = read_exceptions(
                question_table.read_text(args.tagger_exceptions),
                os.path.basename(args.tagger_exceptions))
            faults += read_faults
            faults += check_tagged_readings(tables, tagged, exceptions)
        except OSError as e:
            faults.append("the readings in the sentences are not checked: %s" % e)
    for n in notes:
        print(n)
    for f in faults:
        print(f)
    print("question tables and files: %d faults (tables for grades %s)"
          % (len(faults), " ".join(str(g) for g in sorted(tables)) or "none"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

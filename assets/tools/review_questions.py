#!/usr/bin/python3
"""Prints chosen drills of the question files in the order the game asks them
(question 1 = q(10d) ... question 10 = q(10d-9)), for reviewing the
easy-to-hard order by eye.

Usage: review_questions.py [--data DIR] [--grade G ...] [--drill D ...]
"""

import argparse
import os
import re
import sys

RECORD = re.compile(r'^q(\d+) = "(.*)";$')


def read_records(path):
    """{number: (word, reading, second lines)} of one question file: the
    sentence and the meaning of a five-field record, the fourth field of a
    four-field one."""
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = RECORD.match(line.rstrip("\n"))
            if m:
                fields = m.group(2).split(",")
                out[int(m.group(1))] = (fields[0], fields[1], " | ".join(fields[3:]))
    return out


def drill_lines(records, drill):
    lines = []
    for question in range(1, 11):
        n = 10 * drill + 1 - question
        word, reading, meaning = records.get(n, ("?", "?", "missing"))
        lines.append("  %2d q%-3d %-6s %-9s %s" % (question, n, word, reading,
                                                    meaning))
    return lines


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--data", default=os.path.join(here, "..", "data"))
    ap.add_argument("--grade", type=int, nargs="+", default=[2, 5])
    ap.add_argument("--drill", type=int, nargs="+", default=[1, 2, 15, 30])
    args = ap.parse_args(argv)
    for g in args.grade:
        records = read_records(os.path.join(args.data, "question%d.txt" % g))
        for d in args.drill:
            print("grade %d drill %d" % (g, d))
            print("\n".join(drill_lines(records, d)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Fails when the committed question files and coverage note differ from what
the generator makes from the question tables and the installed dictionaries
(a table or the tool was changed without regenerating, or a file was edited by
hand).

Usage: check_generated.py --data DIR
"""

import argparse
import filecmp
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "tools"))
import make_questions  # noqa: E402

FILES = ["question%d.txt" % g for g in range(1, 7)] + ["coverage.txt"]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--data", required=True)
    args = ap.parse_args(argv)
    with tempfile.TemporaryDirectory() as tmp:
        if make_questions.main(["--out", tmp]) != 0:
            print("the question tables break a rule (see above): fix the tables")
            return 1
        differ = [f for f in FILES
                  if not filecmp.cmp(os.path.join(tmp, f),
                                     os.path.join(args.data, f), shallow=False)]
    for f in differ:
        print("%s differs from the generator's output: run "
              "assets/tools/make_questions.py and commit the result" % f)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())

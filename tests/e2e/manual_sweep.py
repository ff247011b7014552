#!/usr/bin/env python3
"""How much of MANUAL.md's campaign manual_figures.py holds: every number in the campaign's
sections changed in its last digit, one at a time, in a copy of the text; each change
manual_figures.py does not notice is listed with its line, so what is left unheld can be read
(prose that is no figure: a heading's mile, a step's number, a time told in passing).

  manual_sweep.py [MANUAL.md]"""
import re
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from manual_figures import lacks

NUMBER = re.compile(r"\d+(?:,\d{3})*(?:\.\d+)?")


def sweep(text):
    """(changes, [(line number, the line, the number) for each change nothing noticed])."""
    start = text.index("\n## The campaign")
    end = text.index("\n## ", start + 1)
    passed, changes = [], 0
    for m in NUMBER.finditer(text, start, end):
        k = m.end() - 1
        digit = text[k]
        changed = text[:k] + str((int(digit) + 1) % 10) + text[k + 1:]
        changes += 1
        if not lacks(changed):
            line = text.count("\n", 0, m.start()) + 1
            passed.append((line, text.splitlines()[line - 1].strip(), m.group()))
    return changes, passed


def main(path):
    changes, passed = sweep(open(path, encoding="utf-8").read())
    for line, text, number in passed:
        print("%d: %s  [%s]" % (line, text, number))
    print("manual_sweep: %d of %d changes fail manual_figures.py; %d pass" % (changes - len(passed), changes,
                                                                                len(passed)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "MANUAL.md"))

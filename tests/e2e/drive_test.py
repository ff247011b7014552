#!/usr/bin/env python3
"""The mission scripts' driver on its own (no game): a look read whole, or
reported as damaged when its first line or its save is not whole; a pace's
delays as it says, the same draws every run."""
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import Failed, Look, Pace

problems = []


def damaged(name, data):
    try:
        Look(name, data)
    except Failed as e:
        if "damaged" not in str(e):
            problems.append("%s: reported as %r, not as damaged" % (name, str(e)))
        return
    problems.append("%s: read as whole" % name)


menu = Look("menu", b"look 1450 menu\n")
if (menu.tick, menu.state, menu.data) != (1450, "menu", b""):
    problems.append("a menu look read as %r" % ((menu.tick, menu.state, menu.data),))
damaged("no first line", b"look 1450 flight flying")
damaged("another first line", b"LOOK x menu\n")
damaged("no save after it", b"look 2000 flight flying\n")
damaged("a save cut short",
        b"look 2000 flight flying\nBOOKKEEPER_SAVE\n" + bytes(100) + b"\nOWNSHIP_SAVE\n" + bytes(10))

late = Pace("3")
if [late.delay() for _ in range(3)] != [300] * 3 or late.step(10, 1) != 10:
    problems.append("pace 3: not 3 s late at each action, a run at its own step")
for text, most in (("seed1", 300), ("wide2", 600)):
    a, b = Pace(text), Pace(text)
    draws = [a.delay() for _ in range(40)]
    if draws != [b.delay() for _ in range(40)] or not all(0 <= d <= most for d in draws) or len(set(draws)) < 20:
        problems.append("%s: draws %s" % (text, draws[:10]))
runs = Pace("wide1+runs")
runs.delay()
steps = [runs.step(10, n) for n in range(1, 30)]
if not all(20 <= s <= 100 for s in steps) or len(set(steps)) < 10:
    problems.append("wide1+runs: a run's gaps %s, not a person's 0.2 to 1 s" % steps[:10])
held = [Pace("wide1+runs").held(300) for _ in range(2)]
if Pace("3").held(300) != 300 or held[0] != held[1] or not 300 <= held[0] <= 400:
    problems.append("a key held 3 s: %s at pace 3, %s at wide1+runs (a person's 3 to 4 s)" % (
        Pace("3").held(300), held))
for text, presses in (("0", 10), ("0+few", 8), ("wide1+runs+many", 12)):
    if Pace(text).miscounted("-", 10) != ["-"] * presses:
        problems.append("%s: a miscounted run of 10 is not %d presses" % (text, presses))
for bad in ("fast", "seed", "3+walk", "0+few+many", "0+runs+runs"):
    try:
        Pace(bad)
        problems.append("pace %r taken" % bad)
    except ValueError:
        pass
if problems:
    sys.exit("drive_test: " + "; ".join(problems))
print("drive_test: looks read whole or reported damaged; paces as they say")

#!/usr/bin/env python3
"""Measures every figure of the campaign's missions afresh: flies each mission's script many times
at paces whose seeds are drawn anew on every run, of every kind a person flies (late by his own 0
to 3 s or 0 to 6 s at each step, runs pressed by hand, each miscount the manual mends, and a few
fixed delays), and prints the flights that failed (a figure outside the manual, a step lost) and
the table of what the figures read, each against the range figures.py holds it to.

  measure.py [-n FLIGHTS] [-j JOBS] [--seed N] [--logs DIR] [MISSION...] GAME DATA BMP2PNG

FLIGHTS a mission (default 100), JOBS at once (default 4), MISSION from homeguard, hammer, weasel,
tide, nightfall (default all); --seed N draws the paces from N instead of afresh (to fly a run
again); --logs DIR keeps each flight's log there (MISSION-PACE.log). Status 1 when a flight
failed. It takes long (some 20 s of a core a flight): not CI's.
SIGTERM or SIGINT (Ctrl-C) flies no further flight: the ones in the air end, and the table shows
what was flown."""
import os
import random
import signal
import threading
import subprocess
import sys
import tempfile
import time
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
MISSIONS = ("homeguard", "hammer", "weasel", "tide", "nightfall")
# The kinds of pace, in turn: uneven (0 to 3 s, 0 to 6 s), runs pressed by hand, the way down's
# run miscounted two short and two over (with and without runs by hand), a fixed delay, the
# flight's frames as long as a window's.
KINDS = ("seed%d", "wide%d", "wide%d+runs", "wide%d+few", "wide%d+runs+few", "wide%d+many", "wide%d+runs+many",
         "seed%d+runs", "fixed", "seed%d+frames", "wide%d+runs+frames")
# A mission's own kinds besides: the Homeguard's miscount left to the way down's check (its FF figure
# not read after the run of =), and one press short or over (read at the FF figure).
OWN_KINDS = {"homeguard": ("wide%d+runs+few+check", "wide%d+runs+many+check", "fixed+few+check", "fixed+many+check",
                           "wide%d+runs+few1", "seed%d+many1", "wide%d+many1", "fixed+few1")}


def paces(mission, n, draw):
    """N paces of every kind MISSION is flown at, in turn, their seeds from DRAW."""
    kinds = KINDS + OWN_KINDS.get(mission, ())
    out = []
    for k in range(n):
        kind = kinds[k % len(kinds)]
        out.append(str(draw.randrange(7)) + kind[5:] if kind.startswith("fixed") else kind % draw.randrange(1, 1000000))
    return out


def fly(mission, pace, tools, logs=None):
    """One flight of MISSION's script at PACE: (its status, its failure as it said it, its figures as
    (flight, name, value, span)); LOGS: a folder that keeps the script's log, MISSION-PACE.log."""
    with tempfile.NamedTemporaryFile("r", suffix=".figures") as figures:
        started = time.monotonic()
        try:
            run = subprocess.run([sys.executable, "-B", os.path.join(HERE, mission + ".py"), *tools, pace],
                                 env=dict(os.environ, E2E_FIGURES=figures.name,
                                          **({} if logs else {"E2E_QUIET": "1"})),
                                 capture_output=True, text=True, timeout=1800)
            code, said = run.returncode, run.stderr.strip().splitlines()
            if logs:
                with open(os.path.join(logs, "%s-%s.log" % (mission, pace)), "w") as out:
                    out.write(run.stdout + run.stderr)
        except subprocess.TimeoutExpired:
            code, said = -1, ["no end within 30 minutes"]
        found = []
        for line in figures:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 5 and fields[0] == "figure":
                span = tuple(float(x) for x in fields[4].split()) if fields[4] else None
                found.append((fields[1], fields[2], float(fields[3]), span))
        return code, " | ".join(said[-2:]) if code else "", found, time.monotonic() - started


def main(argv):
    n, jobs, seed = 100, 4, None
    args = list(argv)
    logs = None
    if "--logs" in args:  # each flight's log kept in this folder
        k = args.index("--logs")
        logs = args[k + 1]
        del args[k:k + 2]
        os.makedirs(logs, exist_ok=True)
    for flag in ("-n", "-j", "--seed"):
        if flag in args:
            k = args.index(flag)
            value = int(args[k + 1])
            del args[k:k + 2]
            n, jobs, seed = (value, jobs, seed) if flag == "-n" else (n, value, seed) if flag == "-j" else (n, jobs, value)
    if len(args) < 3:
        sys.exit(__doc__)
    missions, tools = args[:-3] or list(MISSIONS), args[-3:]
    unknown = [m for m in missions if m not in MISSIONS]
    if unknown:
        sys.exit("measure: no mission %s" % ", ".join(unknown))
    seed = seed if seed is not None else random.SystemRandom().randrange(1 << 30)
    draw = random.Random(seed)
    # The missions in turn, so that a run stopped early has flown each about as often.
    drawn = {m: paces(m, n, draw) for m in missions}
    todo = [(m, drawn[m][k]) for k in range(n) for m in missions]
    print("measure: %d flights (%s), the paces drawn from seed %d" % (len(todo), ", ".join(missions), seed),
          flush=True)
    done = []
    stop = threading.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: stop.set())

    def one(case):
        if stop.is_set():
            return None
        result = fly(case[0], case[1], tools, logs)
        done.append(case)
        if result[0]:
            print("measure: %s at pace %s FAILED: %s" % (case[0], case[1], result[1]), flush=True)
        elif len(done) % 25 == 0:
            print("measure: %d of %d flown" % (len(done), len(todo)), flush=True)
        return case + result

    with ThreadPoolExecutor(jobs) as pool:
        results = [r for r in pool.map(one, todo) if r is not None]
    if stop.is_set():
        print("measure: stopped after %d of %d flights" % (len(results), len(todo)))
    failed = [(m, p, said) for m, p, code, said, _, _ in results if code]
    print()
    print("Flights outside the manual (or failed): %d of %d" % (len(failed), len(results)))
    for m, p, said in failed:
        print("- %s at pace %s: %s" % (m, p, said))
    table = defaultdict(list)  # (mission, figure) -> [(value, span, pace)]
    for m, p, code, said, found, _ in results:
        for flight, name, value, span in found:
            table[(m, name)].append((value, span, p))
    print()
    print("| mission | figure | readings | measured | held to | room below, above |")
    print("|---|---|---|---|---|---|")
    for (m, name), rows in sorted(table.items()):
        values = [v for v, s, p in rows]
        spans = {s for v, s, p in rows if s}
        lo, hi = min(values), max(values)
        held = "; ".join("%g to %g" % s for s in sorted(spans)) or "-"
        room = "; ".join("%g, %g" % (lo - s[0], s[1] - hi) for s in sorted(spans)) if len(spans) == 1 else "-"
        print("| %s | %s | %d | %g to %g | %s | %s |" % (m, name, len(rows), lo, hi, held, room))
    seconds = sorted(t for *_, t in results)
    print()
    counts = ", ".join("%s %d" % (m, sum(1 for r in results if r[0] == m)) for m in missions)
    print("measure: %d flights (%s), %d failed; a flight's script took %.0f to %.0f s" % (
        len(results), counts, len(failed), seconds[0] if seconds else 0, seconds[-1] if seconds else 0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

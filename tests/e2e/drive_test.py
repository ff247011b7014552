#!/usr/bin/env python3
"""The mission scripts' driver on its own (no game): a look read whole, or
reported as damaged when its first line or its save is not whole; a pace's
delays as it says, the same draws every run; an action whose effect never
shows fails by its name, a cue missed past its deadline names the last
action, and E2E_LATE sends an action 20 s late; a wait for the game's file
ends when the game ends, and fails when the game stalls (no CPU time)."""
import os
import sys
from types import SimpleNamespace

sys.dont_write_bytecode = True  # no compiled copies in the source tree
import subprocess
import tempfile

import debrief
import e2e_drive
from e2e_drive import LATE, Failed, Feed, Flight, Look, Pace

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
for text, presses in (("0", 10), ("0+few", 8), ("wide1+runs+many", 12), ("0+few1", 9), ("seed3+many1+check", 11)):
    if Pace(text).miscounted("-", 10) != ["-"] * presses:
        problems.append("%s: a miscounted run of 10 is not %d presses" % (text, presses))
if not Pace("wide1+runs+frames").frames or Pace("wide1+runs").frames:
    problems.append("+frames: the flight's frames as a window's, only when named")
for text, latest in (("0", 0), ("3", 3), ("seed1", 3), ("wide2+runs", 6)):
    if Pace(text).latest() != latest:
        problems.append("%s: the latest delay %s s, not %d" % (text, Pace(text).latest(), latest))
for bad in ("fast", "seed", "3+walk", "0+few+many", "0+few1+many", "0+runs+runs", "0+check", "0+few3"):
    try:
        Pace(bad)
        problems.append("pace %r taken" % bad)
    except ValueError:
        pass


class Screen(Flight):
    """A flight with no game behind it: its looks are SHOWN(tick, keys so far) at the tick asked."""

    def __init__(self, shown, pace="0", late=""):
        self.name, self.pace, self.run = "screen", Pace(pace), None
        self.pending, self.lines, self.written, self.now, self.last, self.time = [], 0, 0, 0, 0, 0.0
        self.actions, self.drop, self.late, self.listing = [], set(), set(filter(None, late.split(";"))), None
        self.swap = set()
        self.watchers, self.marks, self.described, self.times, self.readings = [], {}, set(), {}, {}
        self.shown, self.code = shown, None

    def look(self, tick):
        tick = max(tick, self.now)
        keys = [(t, text) for t, _, text in self.pending if t <= tick]
        self.now = tick
        return SimpleNamespace(tick=tick, state="flight", loop="flying", time=tick / 100, **self.shown(tick, keys))


def failure(what, run):
    try:
        run()
    except Failed as e:
        return str(e)
    problems.append("%s: passed" % what)
    return ""


os.environ["E2E_QUIET"] = "1"
lamp = lambda tick, keys: dict(lamp=any("key a" in k for t, k in keys))  # the A lamp lit by the key a
cases = [  # (what, the run, what its failure must say)
    ("an act whose effect never shows", lambda f: f.act("the autopilot", 100, "b", shows=("the A lamp", lambda s: s.lamp),
                                                       within=300),
     "the autopilot: the A lamp not seen within 3.0 s of its keys"),
    ("a when past its WITHIN", lambda f: (f.act("the engine", 100, "9"), f.when("the A lamp", lambda s: s.lamp, 1000)),
     "the A lamp: not seen within 10 s of 'the engine'"),
    ("a figure off the manual's", lambda f: (f.act("the engine", 100, "9"), f.must(True, "fine"),
                                              f.must(False, "levelled at 9000 ft")),
     "the engine: levelled at 9000 ft"),
]
for what, run, said in cases:
    f = Screen(lamp)
    text = failure(what, lambda: run(f))
    if text and said not in text:
        problems.append("%s: failed saying %r, not %r" % (what, text, said))
    if f.now > 2000:
        problems.append("%s: still looking at tick %d" % (what, f.now))
f = Screen(lamp)
f.act("the autopilot", 100, "a", shows=("the A lamp", lambda s: s.lamp))
if not 100 < f.now <= 200:
    problems.append("the A lamp seen at %d for a key at 100, not within a second" % f.now)
for pace, late, sent in (("3", "", 400), ("3", "the autopilot", 400 + LATE), ("3", "another", 400)):
    f = Screen(lamp, pace, late)
    if f.act("the autopilot", 100, "a", shows=("the A lamp", lambda s: s.lamp)) != sent:
        problems.append("E2E_LATE=%r at pace %s: the keys at %s, not %d" % (late, pace, f.actions, sent))

# The wait for a look: over once the game has ended; failing, by name, once the game sits using no
# CPU time (a process asleep), never waiting on. Each wait is bounded by the stall, not by a clock
# the test keeps.
e2e_drive.STALLED = 0.5
with tempfile.TemporaryDirectory() as folder:
    never = os.path.join(folder, "never")
    feed = Feed.__new__(Feed)
    feed.fd = None
    feed.game = subprocess.Popen(["true"])
    feed.game.wait()
    if feed.wait_for(never, "the look") is not False:
        problems.append("a wait for a game that has ended did not say so")
    feed.game = subprocess.Popen(["sleep", "600"])
    try:
        feed.wait_for(never, "the look at 100")
        problems.append("a wait for a stalled game came back")
    except Failed as e:
        if "the look at 100 never came" not in str(e):
            problems.append("a stalled game's wait failed saying %r" % str(e))
    finally:
        feed.kill()

# What RECORD reads after each mission: the manual's table and debrief.py's say the same.
problems += debrief.manual_differs(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                     "MANUAL.md")).read())

if problems:
    sys.exit("drive_test: " + "; ".join(problems))
print("drive_test: looks read whole or reported damaged; paces as they say; effects and cues missed fail by name; the debriefing as the manual gives it")

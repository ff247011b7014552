# The mission scripts' driver: the game runs headless once, its input script a
# FIFO that the driver writes as it watches the flight, as a person at the
# screen would. The host never lets the run pass the last tick it was given,
# and a line "T look FILE" has the flight loop write, once the clock reaches T
# and that frame is drawn, what the screen shows: the line "look TICK STATE",
# then the mission's save as the pause menu would write it (e2e_files.SaveView
# reads it). Looking changes nothing in the flight. So a script reads plainly:
#
#     first = pick_mission(f, "Homeguard")               # FLY, then the cockpit shows
#     f.act("the engine", first, "9")
#     s = f.when("the HUD's speed reads 160", lambda s: s.speed >= 160, within=3000)
#     f.act("the stick back", s, *["Keypad 2"] * 5)      # at the cue, plus the pace
#
# and a mission's script is main(fly, ...) with its own checks at the end
# (mission_end holds the ones every mission shares).
import bisect
import errno
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import e2e_files
from debrief import debrief_problems
import figures
from figures import LANDED_R, dial, within
from e2e_files import (MISSILE_TABLE, MISSION_EVENT, PILOT_FILE_ENTRY, PILOT_FILE_HEAD, HIT_CODES, QOR_FIELD,
                       SaveView, Problems, at_default_level, mission_won, saved, section)

TICKS = 100  # ticks a second
TICK_LIMIT = 90000  # a flight's last tick: a wait as long as this has no deadline of its own
LATE = 2000  # E2E_LATE: the named actions this many ticks later than their cue and pace
# A look the game has not written after this many seconds of wall time in which the game used no
# CPU time is one it will not write: the driver gives up rather than wait on.
STALLED = 60
# Each pass of the flight loop takes some 10 ticks; lines due within this many
# ticks after a look's go out before it, so the look (answered at the end of
# the pass after its tick) never leaves a key behind it late.
LOOK_SLACK = 20


class Failed(Exception):
    """What stopped the flight from going as the manual says."""


class Redraw(Failed):
    """The game's draws went against the flight where the manual gives odds (a weapon that does
    not destroy its target): fly_drawn flies again with other draws."""


# ---- A person's pace.
def pace_draw(n, seed, most):
    """The delay in ticks (0 to MOST) of the action numbered N at SEED: the same draws every run."""
    x = (seed * 1000003 + n * 7919 + 12345) & 0x7fffffff
    for _ in range(3):
        x = (x * 1103515245 + 12345) & 0x7fffffff
        x ^= x >> 13
    return x % (most + 1)


# A flight frame's length in a window, where drawing takes real time ("LOW-HIGH" ms, each frame its
# own): from a fast machine's 60 a second to a slow one's 17. Headless, a frame is otherwise the
# 10 ms tick it waits for.
WINDOW_FRAME_MS = "15-60"
# A miscounted run of keys, by its word after the pace's +: presses short (-) or over (+).
MISCOUNTS = {"few": -2, "many": 2, "few1": -1, "many1": 1}
# The miscount as the logs and figures name it.
SIDES = {0: "right", -2: "two short", 2: "two over", -1: "one short", 1: "one over"}


class Pace:
    """A person's pace: "N" is N seconds late at every action, "seedN" late by his own 0 to 3 s at
    each action (the draws from N), "wideN" by his own 0 to 6 s. Words after it, each after a "+":
    "runs" (wide1+runs): each press of a run of keys comes its own 0.2 to 1 s after the one
    before, as a person's hand goes; without it a run keeps the script's own step. "few" or
    "many" (0+few): the run of keys that sets the way down (the script names it with miscounted)
    comes two presses short or two over, as a person who miscounts it presses it; "few1" or
    "many1" one press short or over (where a script reads one step off); with "check" as well
    (0+many+check) he does not read the throttle after the run, so only the way down's check
    finds the miscount (where a script has such a reading). "frames": the flight's frames as long
    as a window's (WINDOW_FRAME_MS), each its own."""

    def __init__(self, text):
        self.text = text
        self.count = 0
        base, *extras = text.split("+")
        counts = [e for e in extras if e in MISCOUNTS]
        unknown = [e for e in extras if e not in ("runs", "check", "frames") and e not in MISCOUNTS]
        if unknown or len(set(extras)) < len(extras) or len(counts) > 1 or "check" in extras and not counts:
            raise ValueError("pace: '%s': after a + only runs, frames, and one of %s (with check)" % (
                text, ", ".join(MISCOUNTS)))
        self.runs = "runs" in extras
        self.frames = "frames" in extras
        self.miscount = MISCOUNTS[counts[0]] if counts else 0
        self.throttle_unread = "check" in extras
        self.fixed = self.seed = None
        if base.isdigit():
            self.fixed = int(base) * TICKS
        elif base[:4] in ("seed", "wide") and base[4:].isdigit():
            self.seed, self.most = int(base[4:]), 300 if base.startswith("seed") else 600
        else:
            raise ValueError("pace: '%s' is neither seconds, seedN nor wideN" % text)

    def latest(self):
        """The most seconds this person is late after a cue."""
        return (self.fixed if self.fixed is not None else self.most) / TICKS

    def miscounted(self, key, n):
        """The run of N presses of KEY that sets the way down, as this person presses it."""
        return [key] * (n + self.miscount)

    def delay(self):
        """The next action's delay after its cue, in ticks."""
        self.count += 1
        return self.fixed if self.fixed is not None else pace_draw(self.count, self.seed, self.most)

    def held(self, ticks):
        """How long a key meant to be held TICKS is held: at a +runs pace a person's own 0 to 1 s
        longer."""
        return ticks + (pace_draw(20000 + self.count, self.seed or 0, 100) if self.runs else 0)

    def step(self, step, n):
        """The gap before press N (from 1) of a run whose script step is STEP."""
        if not self.runs:
            return step
        return 20 + pace_draw(10000 + self.count * 100 + n, self.seed or 0, 80)

    def read_gap(self, step, n):
        """The gap before press N of a run pressed, read and pressed again: the run's step, and at a
        +runs pace half a second more for the reading."""
        return self.step(step, n) + (50 if self.runs else 0)


# ---- What a look shows.
class Look:
    """One look at the run: its TICK, its STATE ("menu", or "flight" and the flight loop's
    word in .loop: flying, paused, lost, ended, leaving) and, in flight, the mission save's
    bytes (.data) and every name e2e_files.SaveView gives a cue (look.speed, look.hud, ...)."""

    def __init__(self, path, data):
        head, newline, body = data.partition(b"\n")
        words = head.decode(errors="replace").split()
        if not newline or len(words) < 3 or words[0] != "look" or not words[1].isdigit():
            raise Failed("the look %s is damaged: its first line reads %r" % (path, head[:60]))
        self.tick, self.state = int(words[1]), words[2]
        self.loop = words[3] if len(words) > 3 else ""
        self.data = body
        self._names = {}
        if self.state == "flight":
            try:
                self._names = SaveView(body).names()
            except (SystemExit, struct.error) as e:  # a section missing or cut short
                raise Failed("the look %s (tick %d) is damaged: %s" % (path, self.tick, e))

    def __getattr__(self, name):
        names = self.__dict__.get("_names") or {}
        if name in names:
            return names[name]
        raise AttributeError("a %s look has no %s" % (self.__dict__.get("state"), name))


# ---- The pilot's weapons in flight.
GUIDED, AT_JAMMER = 0, 12  # a guided weapon's states: steering, and fired at a jamming contact (the log's JAM)


def in_flight(look):
    """The pilot's guided weapons in flight (missiles and guided bombs) as LOOK shows them: {entity
    slot: (target slot, state)}."""
    t = saved(look.data, b"\nMISSILE_SAVE", MISSILE_TABLE, "look", "missile")
    return {t.slots[k]: (t.targets[k], t.states[k]) for k in range(min(t.count, 10)) if t.shooters[k] == 0}


# ---- The game on a FIFO.
def start_headless(game, root, script, out, err, max_ticks, player=None, args=("skip_intro",), frame_ms=None):
    """The game GAME headless in the data root ROOT, its input SCRIPT (a file or a FIFO), its
    output to the files OUT and ERR, ending at MAX_TICKS, on the player's folder PLAYER (default:
    ROOT, the run's own scratch copy, never the user's folder), each flight frame FRAME_MS long
    ("LOW-HIGH", virtual ms; default: the one tick it waits for). The one launch of the Python
    drivers; returns the process."""
    env = dict(os.environ, GAME_BACKEND="headless", GAME_HEADLESS_DRAW=os.environ.get("E2E_DRAW", "shots"),
               GAME_DATA_ROOT=root, GAME_MAX_TICKS=str(max_ticks), GAME_INPUT_SCRIPT=script,
               GAME_PLAYER_DIR=player or root, GAME_HEADLESS_FRAME_MS=frame_ms or "0")
    with open(out, "w") as o, open(err, "w") as e:
        return subprocess.Popen([os.path.abspath(game), *args], cwd=root, env=env, stdout=o, stderr=e)


class Feed:
    """The game headless (start_headless) with its input script a FIFO, FIFO, that the driver
    writes as it goes: open() once the game has opened its end, write() lines, wait_for() a file
    the game writes (a look). Every wait ends: on the game's end, or when it stalls."""

    def __init__(self, game, root, fifo, out, err, max_ticks, player=None, frame_ms=None):
        os.mkfifo(fifo)
        self.fifo, self.out_path, self.err_path = fifo, out, err
        self.game = start_headless(game, root, fifo, out, err, max_ticks, player, frame_ms=frame_ms)
        self.fd = None

    def open(self):
        """Waits until the game opens its end of the FIFO (past its start); False when it ended first,
        Failed when it stalls there (no CPU time for STALLED seconds)."""
        used, since = self.cpu(), time.monotonic()
        while self.fd is None:
            try:
                self.fd = os.open(self.fifo, os.O_WRONLY | os.O_NONBLOCK)
            except OSError as e:  # a writer that does not wait is refused until the game opens its end
                if e.errno != errno.ENXIO:
                    raise
                if self.game.poll() is not None:
                    return False
                time.sleep(0.01)
                now_used = self.cpu()
                if now_used != used:
                    used, since = now_used, time.monotonic()
                elif time.monotonic() - since > STALLED:
                    raise Failed("the game never opened its input: it used no CPU time in %d s" % STALLED)
        os.set_blocking(self.fd, True)
        return True

    def write(self, text):
        """TEXT to the game; nothing once it has ended (its status tells why)."""
        data = text.encode()
        try:
            while data:  # a signal may cut a write to a pipe short: the rest goes after it
                data = data[os.write(self.fd, data):]
        except BrokenPipeError:
            pass

    def wait_for(self, path, what):
        """Waits for PATH (written whole, by rename): True once it is there, False when the game
        ended first; Failed (naming WHAT) when the game used no CPU time for STALLED seconds."""
        nap, used, since = 0.001, self.cpu(), time.monotonic()
        while not os.path.exists(path):
            if self.game.poll() is not None:
                return False
            time.sleep(nap)
            nap = min(nap * 2, 0.02)
            now_used = self.cpu()
            if now_used != used:
                used, since = now_used, time.monotonic()
            elif time.monotonic() - since > STALLED:
                raise Failed("%s never came: the game used no CPU time in %d s" % (what, STALLED))
        return True

    def cpu(self):
        """The game's CPU time so far, in clock ticks (None where /proc does not tell)."""
        try:
            with open("/proc/%d/stat" % self.game.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            return None

    def close(self):
        """The FIFO closed: the game reads to its end and runs on as from a file."""
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def kill(self):
        if self.game.poll() is None:
            self.game.kill()
        self.game.wait()
        self.close()


# ---- The run.
class Flight:
    """The game, headless on the data root ROOT, fed from a FIFO that this driver writes:
    keys at ticks, looks at ticks. Lines are kept in tick order (the host hands them over in the
    order written): a line goes out when a look after it is asked for, or at close()."""

    def __init__(self, run, root, name, max_ticks):
        self.run, self.root, self.name, self.pace = run, root, name, run.pace
        self.work = run.work
        self.looks_dir = os.path.join(self.work, name + ".looks")
        os.mkdir(self.looks_dir)
        self.record = open(os.path.join(self.work, name + ".script"), "w")  # every line, as a file would give them
        self.out_path, self.err_path = (os.path.join(self.work, name + ext) for ext in (".out", ".err"))
        self.feed = Feed(run.game, root, os.path.join(self.work, name + ".fifo"), self.out_path, self.err_path,
                         max_ticks, frame_ms=WINDOW_FRAME_MS if run.pace.frames else None)
        self.game = self.feed.game
        # The game is this driver's from its start: one that stalls before it reads its input, or
        # a driver stopped there, leaves no game running behind it.
        try:
            opened = self.feed.open()
        except BaseException:
            self.feed.kill()
            raise
        if not opened:
            self.feed.kill()
            raise Failed("%s: the game ended (%d) before it read its input" % (name, self.game.returncode))
        self.pending = []   # (tick, order, line) not yet written
        self.lines = 0
        self.written = 0    # the last tick written
        self.now = 0        # the last look's tick
        self.last = 0       # the last tick of the last action's keys
        self.code = None    # the game's exit status, once it has ended
        self.count = 0      # looks taken
        self.bursts = []    # guns' bursts at the pilot, as the looks showed them
        self.actions = []   # (what, cue tick, tick)
        self.kept = {}      # looks kept by name
        self.trace = []     # a few readings of every look in flight
        self.first = None   # the flight's first frame
        self.problems = Problems()  # what the checks on the way found
        self.watchers = []  # functions called with every look in flight
        self.deadlines = []  # (what, cue, tick): the draws lost unless CUE shows by TICK
        self.drop = set(filter(None, os.environ.get("E2E_DROP", "").split(";")))
        self.late = set(filter(None, os.environ.get("E2E_LATE", "").split(";")))
        self.swap = set(filter(None, os.environ.get("E2E_SWAP", "").split(";")))
        self.time = 0.0     # the last flight look's mission time
        self.seen = None    # the look in which the last action's effect showed
        # The mission's descriptions held where they show (figures.py: TIMES, READINGS).
        own = figures.MISSIONS.get(run.mission)
        self.times, self.readings = getattr(own, "TIMES", {}), getattr(own, "READINGS", {})
        self.marks = {}     # the tick each action's keys went or each cue was seen, by name
        self.described = set()
        listing = os.environ.get("E2E_ACTIONS")  # every action and the run's end, one a line, for mutants.py
        self.listing = open(listing, "a") if listing else None

    # -- lines
    def line(self, tick, text):
        if tick < self.written:
            raise Failed("%s: a line at %d after one at %d: %s" % (self.name, tick, self.written, text))
        self.lines += 1
        bisect.insort(self.pending, (tick, self.lines, text))

    def _write(self, upto):
        lines = []
        while self.pending and self.pending[0][0] <= upto:
            tick, _, text = self.pending.pop(0)
            lines.append("%d %s\n" % (tick, text))
            self.written = tick
        if not lines:
            return
        data = "".join(lines)
        self.record.write(data)
        self.feed.write(data)

    def press(self, tick, *keys, step=10):
        """KEYS pressed from TICK, STEP ticks apart (a person's runs at a +runs pace); a capital
        or a Shift sign (@, !, #, $) typed with Shift. Returns the last key's tick."""
        t = tick
        for n, k in enumerate(keys):
            if n:
                t += self.pace.step(step, n)
            if len(k) == 1 and (k.isupper() or k in "@!#$%"):
                self.line(t, "text " + k)
            else:
                self.line(t, "key %s press" % k)
        return t

    def shot(self, tick, name):
        """A frame dump, NAME.bmp in the data root, at TICK."""
        self.line(tick, "shot %s.bmp" % name)

    # -- looks
    def look(self, tick):
        """What the run shows at TICK (or later: after the lines due before it), or None once the game
        has ended."""
        if self.code is not None:
            return None
        tick = max(tick, self.written, self.now)
        self._write(tick + LOOK_SLACK)
        tick = max(tick, self.written)
        self.count += 1
        path = os.path.join(self.looks_dir, "%d" % self.count)
        self.pending.insert(0, (tick, 0, "look " + path))
        self._write(tick)
        # The look appears whole, by rename; the game may end instead, or stall.
        if not self.feed.wait_for(path, "%s: the look asked for at %d" % (self.name, tick)):
            self.code = self.game.returncode
            return None
        with open(path, "rb") as f:
            look = Look(path, f.read())
        os.remove(path)
        if look.tick < tick:
            raise Failed("%s: the look asked for at %d came at %d" % (self.name, tick, look.tick))
        self.now = look.tick
        if look.state == "flight":
            self.time = look.time
            self._note(look)
        return look

    def _note(self, look):
        if self.first is None:
            self.first = look
        for watch in list(self.watchers):  # a watcher may end itself
            watch(look)
        for what, cue, tick in list(self.deadlines):
            if cue(look):
                self.deadlines.remove((what, cue, tick))
            elif look.tick >= tick:
                raise Redraw("%s: not by %d" % (what, tick))
        self.bursts += ["tick %d: %s" % (look.tick, b) for b in e2e_files.gun_bursts_at_pilot(look.data)]
        v = look.table.entity_velocity[0]
        self.trace.append((look.tick, look.time, look.height, look.speed, look.panel.panel_ias,
                           look.hud.vertical_speed_fpm, look.on_ground, look.pos.north, look.pos.east, look.steer,
                           look.base, v[2]))

    def when(self, what, cue, within, every=50, after=None):
        """The first look that shows CUE (a function of a flight look), looking every EVERY ticks
        from AFTER ticks (EVERY by default) after the last action's keys. WITHIN ticks from then is
        the latest a person at this pace would see it: past it, or once the game ends, the run fails
        naming the cue and the last action taken before it."""
        start = max(self.now, self.last) + (every if after is None else after)
        t = start
        while True:
            s = self.look(t)
            if s is None:
                raise Failed("%s: the game ended (status %s) before it showed, after '%s'" % (
                    what, self.code, self.last_action()))
            if s.state == "flight" and cue(s):
                self.log("%s: seen at %d (mission time %.1f s)" % (what, s.tick, s.time))
                self._mark(what, s.tick, s)
                return s
            if s.tick - start > within:
                raise Failed("%s: not seen within %.0f s of '%s' (last look at %d, mission time %s)" % (
                    what, within / TICKS, self.last_action(), s.tick,
                    "%.1f s" % s.time if s.state == "flight" else s.state))
            t = min(s.tick + every, start + within + 1)

    def last_action(self):
        return self.actions[-1][0] if self.actions else "the start"

    def _shows(self, what, shows, within, start, every=25):
        """After an action's keys (the last at START): its effect SHOWS (text, cue) seen within
        WITHIN ticks of them."""
        if shows is None:
            return
        text, cue = shows
        t = start + every
        while True:
            s = self.look(t)
            if s is None:
                raise Failed("%s: the game ended (status %s) before %s showed" % (what, self.code, text))
            if s.state == "flight" and cue(s):
                self.log("%s: %s seen at %d" % (what, text, s.tick))
                self.seen = s
                return s
            if s.tick - start >= within:
                raise Failed("%s: %s not seen within %.1f s of its keys (mission time %s)" % (
                    what, text, within / TICKS, "%.1f s" % s.time if s.state == "flight" else s.state))
            t = min(s.tick + every, start + within)

    def _listed(self, what, cue, t, paced):
        self.actions.append((what, cue, t))
        if self.listing:
            self.listing.write("action\t%s\t%s\t%.1f\t%s\n" % (self.name, what, self.time, "timed" if paced else "at once"))
            self.listing.flush()

    def _when_sent(self, what, cue, paced):
        """The tick an action's keys go: its cue plus the pace's delay (E2E_LATE: 20 s more), never
        before the last action's keys."""
        t = cue + (self.pace.delay() if paced else 0) + (LATE if what in self.late else 0)
        if what in self.late:
            self.log("%s: %d s LATE (E2E_LATE)" % (what, LATE // TICKS))
        return max(t, self.last + 10, self.now)

    def first_frame(self, after, every=25):
        """Looks from tick AFTER until the flight's first frame shows (a look in flight): the cockpit
        on the screen, where a person's keys start to count."""
        t = after
        while True:
            s = self.look(t)
            if s is None:
                raise Failed("the game ended (status %s) before the flight began" % self.code)
            if s.state == "flight":
                self.log("the flight's first frame at %d" % s.tick)
                return s
            t = s.tick + every

    def act(self, what, at, *keys, step=10, paced=True, shows=None, within=500):
        """A person's action: KEYS pressed at AT (a look, the cue, or a tick planned) plus the pace's
        delay, never before the last action's keys; then SHOWS (text, cue), the effect the manual
        promises for it, looked for until seen, within WITHIN ticks of the last key, or the run
        fails by the action's name. Returns the first key's tick. E2E_DROP=WHAT;... leaves out the
        actions named, and WHAT/KEY a key of one; E2E_SWAP=WHAT;... presses their keys the other
        way round (a hand that fires before it locks); E2E_LATE=WHAT;... sends them 20 s late (to see a
        check catch a lost step). PACED=False: at once, as a hand already on the key."""
        cue = at.tick if isinstance(at, Look) else at
        t = self._when_sent(what, cue, paced)
        if what in self.drop:
            self.log("%s: LEFT OUT (E2E_DROP)" % what)
            self._listed(what, cue, None, paced)
            self._shows(what, shows, within, t)
            return t
        lost = [k for k in keys if "%s/%s" % (what, k) in self.drop]
        if lost:
            keys = [k for k in keys if k not in lost]
            self.log("%s: %s LEFT OUT (E2E_DROP)" % (what, " ".join(lost)))
        if what in self.swap:
            keys = keys[::-1]
            self.log("%s: %s, SWAPPED (E2E_SWAP)" % (what, " ".join(keys)))
        self.last = self.press(t, *keys, step=step)
        self._listed(what, cue, t, paced)
        self._mark(what, t)
        self.log("%s: %s at %d (the cue at %d)" % (what, " ".join(keys), t, cue))
        self._shows(what, shows, within, self.last)
        return t

    def hold(self, what, at, key, ticks, paced=True, shows=None, within=500):
        """A person's action: KEY held down from AT plus the pace's delay for TICKS (Pace.held), the
        game repeating it as a keyboard does; SHOWS and WITHIN as act's, from the key's release.
        Returns the tick it is let go (E2E_DROP and E2E_LATE as act)."""
        cue = at.tick if isinstance(at, Look) else at
        t = self._when_sent(what, cue, paced)
        if what in self.drop:
            self.log("%s: LEFT OUT (E2E_DROP)" % what)
            self._listed(what, cue, None, paced)
            self._shows(what, shows, within, t)
            return t
        up = t + self.pace.held(ticks)
        self.line(t, "key %s down" % key)
        self.line(up, "key %s up" % key)
        self.last = up
        self._listed(what, cue, t, paced)
        self.log("%s: %s held from %d to %d (the cue at %d)" % (what, key, t, up, cue))
        self._shows(what, shows, within, self.last)
        return up

    def left_on(self, what, before, target, count=1, states=(GUIDED,), within=100):
        """The last action WHAT's weapons (COUNT of them) as its effect showed (f.seen): new in flight
        since the look BEFORE (taken before its keys), each on the entity TARGET that the radar
        locked and steering (a state of STATES), looked for up to WITHIN ticks on; unless so the run
        fails at once, by WHAT. Returns the weapons' slots."""
        # A weapon that ends frees its slot for the next: one is new by its slot and its target.
        old = {(k, v[0]) for k, v in in_flight(before).items()}
        s = self.seen
        while True:
            new = {k: v for k, v in in_flight(s).items() if (k, v[0]) not in old}
            if len(new) >= count or s.tick - self.seen.tick >= within:
                break
            s = self.look(s.tick + 10)
            if s is None:
                raise Failed("%s: the game ended (status %s) before the weapon showed in flight" % (what, self.code))
        wrong = {k: v for k, v in new.items() if v[0] != target or v[1] not in states}
        if len(new) != count or wrong:
            raise Failed("%s: %d in flight (slot: target, state) %s, not %d on the locked %d, guided (mission time "
                         "%.1f s)" % (what, len(new), new, count, target, s.time))
        return sorted(new)

    def keeps(self, what, text, cue, grace=0):
        """From this look until the function returned is called, every look must show TEXT (CUE, a
        function of a look), the step WHAT's effect that must last (a lock until the last shot on
        it, a height held), or show it again within GRACE s (a contact hidden a while by its
        chaff): where one does not, the run fails at once by WHAT."""
        gone = []

        def watch(s):
            if cue(s):
                gone.clear()
                return
            gone.append(s.tick)
            if s.tick - gone[0] > grace * TICKS:
                raise Failed("%s: %s not kept: gone at mission time %.1f s%s (the HUD's height %d, radar mode %d, "
                             "tracks %s)" % (what, text, s.time, " for %g s" % grace if grace else "", s.height,
                                             s.radar.radar_mode, s.tracks))
        self.watchers.append(watch)
        return lambda: self.watchers.remove(watch)

    def stage_after(self, what, stage, seconds=3):
        """The throttle as the start's keys WHAT left it: the afterburner's STAGE on the panel (0 at
        military power) in the first look SECONDS or more after the last key (it lights and goes
        out a while after its key), a look the flight takes anyway; unless so the run fails at
        once, by WHAT."""
        keys = self.last
        due = keys + seconds * TICKS

        def watch(s):
            if s.tick < due:
                return
            self.watchers.remove(watch)
            if s.panel.panel_ab_stage != stage:
                raise Failed("%s: the afterburner at stage %d %.1f s after the keys, not %d" % (
                    what, s.panel.panel_ab_stage, (s.tick - keys) / TICKS, stage))
        self.watchers.append(watch)

    def height_held(self, what, lamp, settle, pull_up, since=None, most=100, seconds=5):
        """The autopilot's hold, the step WHAT's effect, its A lamp lit in the look LAMP, watched in
        the looks the flight takes anyway (so a cue is seen when it shows): the jet levels off (its
        height still for a second) within SETTLE s, as far above (below) LAMP's height as its own
        climb (sink) there carries it at a pull-up between PULL_UP's (ft/s2, low and high: a climb
        of V ft/s goes on V*V/2a ft), MOST ft beyond, and holds that height to MOST ft for SECONDS
        more; from the look SINCE (default LAMP) on, the HUD's height never moves faster than the
        jet climbs or sinks. Unless so the run fails at once, by WHAT."""
        v = -lamp.table.entity_velocity[0][2]  # ft/s up
        ends = [lamp.height + v * abs(v) / (2 * a) for a in pull_up]
        low, high = min(ends) - most, max(ends) + most
        # (tick, mission time, height, ft/s down) of each look from SINCE
        rows = []
        level = []

        def leap(row):
            # Looks half a second apart or so: a height that leaps from one to the next is not flown.
            if rows:
                a = rows[-1]
                fastest = max(abs(a[3]), abs(row[3]))
                if abs(row[2] - a[2]) > fastest * (row[1] - a[1]) + most:
                    raise Failed("%s: the HUD's height went from %d to %d ft in %.1f s, the jet climbing or sinking "
                                 "%d ft a minute at most (mission time %.1f s)" % (
                                     what, a[2], row[2], row[1] - a[1], fastest * 60, row[1]))
            rows.append(row)
        for r in self.trace:
            if r[0] >= (since or lamp).tick:
                leap((r[0], r[1], r[2], r[11]))

        def watch(s):
            row = (s.tick, s.time, s.height, s.table.entity_velocity[0][2])
            leap(row)
            if not level:
                back = [r for r in rows if r[1] <= row[1] - 1.0]
                if back and all(abs(r[2] - row[2]) <= 10 for r in rows[rows.index(back[-1]):]):
                    level.append(back[-1])
                    self.figure("the autopilot's pull-up, ft/s2 (%s)" % what,
                                round(v * v / 2 / max(abs(back[-1][2] - lamp.height), 1), 1))
                    if not low <= back[-1][2] <= high:
                        raise Failed("%s: the autopilot levelled at %d ft: from %d ft climbing %+d ft a minute as its "
                                     "A lamp lit, %d to %d (mission time %.1f s)" % (
                                         what, back[-1][2], lamp.height, v * 60, low, high, back[-1][1]))
                elif s.time > lamp.time + settle:
                    raise Failed("%s: the autopilot had not levelled the jet %d s after its A lamp (mission time "
                                 "%.1f s)" % (what, settle, s.time))
            elif abs(row[2] - level[0][2]) > most:
                raise Failed("%s: the autopilot held %d ft, %+d off the %d it levelled at (mission time %.1f s)" % (
                    what, row[2], row[2] - level[0][2], level[0][2], row[1]))
            elif row[1] > level[0][1] + seconds:
                self.watchers.remove(watch)
        self.watchers.append(watch)

    def _mark(self, what, tick, look=None):
        """WHAT's keys went (or its cue was seen in LOOK) at TICK: each of the mission's descriptions
        that ends there is read and held to its span (a dict: by the way down's miscount; a
        miscount it lacks is not read), as the manual gives it for the pace flown."""
        self.marks.setdefault(what, tick)
        side = SIDES[self.pace.miscount]
        found = []
        for name, (start, end, span) in self.times.items():
            began = next((t for w, t in self.marks.items() if w.startswith(start)), None)
            if what.startswith(end) and began is not None:
                found.append((name, (tick - began) / TICKS, span, "s"))
        for name, (cue, read, span) in self.readings.items():
            if look is not None and what.startswith(cue):
                found.append((name, read(look), span, ""))
        for name, value, span, unit in found:
            if isinstance(span, dict):
                if self.pace.miscount not in span:
                    continue
                span, name = span[self.pace.miscount], "%s (%s)" % (name, side)
            if name in self.described:
                continue
            self.described.add(name)
            self.figure(name, round(value, 1), span)
            self.must(span is None or within(round(value), span), "%s: %g%s, the manual's %g to %g" % (
                (name, round(value, 1), unit) + tuple(span or (0, 0))))

    def deadline(self, what, cue, tick):
        """The manual's odds: CUE must show by TICK (in any look), or the flight's draws have lost."""
        self.deadlines.append((what, cue, tick))

    def need(self, ok, what):
        """A check on the way: WHAT noted among the flight's problems unless OK."""
        return self.problems.need(ok, "%s: %s" % (self.name, what))

    def must(self, ok, what):
        """A figure the manual gives for the last action's effect, checked as it shows: unless OK the
        run fails at once, naming that action and WHAT."""
        if not ok:
            raise Failed("%s: %s (mission time %.1f s)" % (self.last_action(), what, self.time))

    def keep(self, name, look):
        self.kept[name] = look
        return look

    def log(self, text):
        if os.environ.get("E2E_QUIET") is None:
            print("%s: %s" % (self.name, text))

    def figure(self, name, value, span=None):
        """A figure the manual gives, as this flight read it (SPAN: the range the script holds it to):
        logged, and with E2E_FIGURES=FILE a line of that file for measure.py. Returns VALUE."""
        self.log("figure: %s %s%s" % (name, value, "" if span is None else " (held to %s to %s)" % tuple(span)))
        path = os.environ.get("E2E_FIGURES")
        if path:
            with open(path, "a") as out:
                out.write("figure\t%s\t%s\t%s\t%s\n" % (self.name, name, value,
                                                         "" if span is None else "%s %s" % tuple(span)))
        return value

    def action_tick(self, what):
        return next(t for w, c, t in self.actions if w == what)

    # -- the end
    def end_mission(self, at):
        """Esc and END MISSION (the pause menu's second line) from AT plus the pace; the flight ends
        and the game with it (status 3: the launcher starts it again for the debriefing)."""
        self.act("Esc", at, "Escape", shows=("the pause menu", lambda s: s.loop == "paused"))
        # Its effect is the flight's end: the look after it must find the game gone.
        self.act("END MISSION", self.now, "Down", "Return")
        s = self.look(self.last + 300)
        if s is not None:
            raise Failed("END MISSION did not end the flight: 3 s after it the look reads %s %s" % (s.state, s.loop))
        return self.finish()

    def finish(self):
        """Closes the stream (the run goes on freely, as from a file) and waits for the game's status."""
        self._write(float("inf"))
        self.feed.close()
        self.record.close()
        self.code = self.game.wait()
        err = open(self.err_path, errors="replace").read()
        if "runtime error" in err or "AddressSanitizer" in err:
            print(err)
            raise Failed("%s: the sanitizers complained" % self.name)
        return self.code

    def kill(self):
        self.feed.kill()


# ---- Shared steps.
# The Control Center's MISSIONS page: the active-duty list's rows.
ROWS = {"Homeguard": 368, "Hammer": 380, "Weasel": 396, "Tide": 410, "Nightfall": 424}


def click(f, tick, x, y):
    f.line(tick, "mouse %d %d 1" % (x, y))
    f.line(tick + 4, "mouse %d %d 0" % (x, y))


def pick_mission(f, mission, fly_tick=1350):
    """The active-duty MISSION picked on the MISSIONS page at the level the game-state block has
    (the demo's default), FLY clicked at FLY_TICK; returns the flight's first frame."""
    click(f, 600, 50, 452)  # MISSIONS
    click(f, 650, 135, 400)  # active duty
    click(f, 700, 160, ROWS[mission])
    click(f, 800, 586, 439)
    click(f, fly_tick, 586, 439)  # FLY
    return f.first_frame(fly_tick + 100)


def qor_miles(f, miles, what=None, *, within, **when):
    """The first look whose HUD reads MILES or fewer to QOR (the steerpoint there), as a person
    reads the altimeter on the way down; WHAT names the cue (default "MILES/QOR"), WITHIN and WHEN
    as f.when's."""
    return f.when(what or "%d/QOR" % miles, lambda s: s.base == "QOR" and 0 < s.steer <= miles, within, **when)


def wheels_down(f, within):
    """The wheels on the ground as the manual's cue reads it: the HUD's boxed "R" figure (the height
    above the ground under the jet) reads 5 and stays there half a second on (in the flare it
    passes 5 a moment before the wheels touch), within WITHIN ticks (the ALT dial reads 400 while the
    jet is still in the air: it shows the hundred below). Returns that look and the first look with
    the wheels on the ground (the touchdown)."""
    seen = {}

    def cue(s):
        if s.on_ground and "touch" not in seen:
            seen["touch"] = s
        low = s.radar_alt is not None and s.radar_alt <= LANDED_R
        stays = low and seen.get("low", False)
        seen["low"] = low
        return stays
    s = f.when("the wheels on the ground (R reads 5 and stays)", cue, within, every=50)
    if "touch" not in seen:
        raise Failed("the HUD's R read %d ft with the wheels off the ground" % s.radar_alt)
    return s, seen["touch"]


def fly_drawn(run, name, fly_one, fly_tick=1350, tries=10):
    """FLY_ONE(f, fly_tick) on a new flight, and again with FLY clicked a fifth of a second later
    while the game's draws go against it (Redraw): the game seeds its chances from the clock as the
    mission loads (headless, the script's tick). Returns the flight and what FLY_ONE returned."""
    for attempt in range(tries):
        f = run.flight("%s%d" % (name, attempt) if attempt else name)
        try:
            return f, fly_one(f, fly_tick)
        except Redraw as e:
            f.kill()
            print("%s: FLY at %d: %s; FLY 20 ticks later" % (name, fly_tick, e))
            fly_tick += 20
    raise Failed("no FLY tick of the %d tried gave the draws the manual's way needs" % tries)


def stand(f, b_tick, seconds=20):
    """The jet standing (the HUD's speed reads 0) within SECONDS of the wheel brakes at B_TICK (a
    jet left rolling, at idle or on its brakes alone, takes longer): the look kept as "stopped"."""
    return f.keep("stopped", f.when("the HUD's speed reads 0", lambda s: s.speed == 0,
                                    max(0, b_tick - f.now) + seconds * TICKS))


def brakes_and_end(f, cue, idles, seconds=20, step=10, shot=None):
    """Idle (IDLES presses of -) and the wheel brakes at CUE, the action "idle, the wheel brakes"
    (SHOT: a frame so named a second after its keys); the jet standing (stand, SECONDS); the frame
    "landed"; END MISSION, which must end the flight with status 3. Returns (the brakes' tick, the
    look standing)."""
    b = f.act("idle, the wheel brakes", cue, *["-"] * idles + ["b"], step=step,
              shows=("the RPM gauge at idle (50), the brake lamp", lambda s: s.panel.panel_rpm <= 50
                     and s.panel.brake_lamp == 1))
    if shot:
        f.shot(f.last + 100, shot)
    s = stand(f, b, seconds)
    f.shot(s.tick + 10, "landed")
    f.end_mission(s)
    if f.code != 3:
        raise Failed("%s: the flight ended with %s, not 3 (END MISSION)" % (f.name, f.code))
    return b, s


def within_range(what, figure, span, unit, f, digits):
    """FIGURE, read as a person reads it (DIGITS as round's: nm to a tenth; None: feet on the ALT
    dial, the hundred below), within the manual's SPAN, or the run fails by WHAT."""
    f.figure(what, round(figure, 2), span)
    figure = dial(figure) if digits is None else round(figure, digits)
    if not within(figure, span):
        raise Failed("%s: %s %s, not the manual's %s to %s, after '%s'" % (
            what, figure, unit, span[0], span[1], f.last_action()))


# ---- The end checks every mission shares.
def stood_well(look, idle_rpm=None):
    """The check of where a flight ended (the look kept as "stopped"): the jet in play (state 1),
    standing on its gear with the wheel brakes on within 5 nm of the field (with IDLE_RPM: the RPM
    gauge at it or under). Returns (nm from the field, what is wrong as a text, empty when nothing)."""
    p = look.panel
    stop = e2e_files.miles_from(QOR_FIELD, look.pos)
    wrong = "" if (look.table.entity_state[0] == 1 and p.gear_down == 1 and p.brake_lamp == 1 and stop < 5.0
                   and (idle_rpm is None or p.panel_rpm <= idle_rpm)) else \
        "state %d, gear %d, brake lamp %d, RPM %d, %.2f nm from the field" % (
            look.table.entity_state[0], p.gear_down, p.brake_lamp, p.panel_rpm, stop)
    return stop, wrong



def friendly_hits(entry, events, text, by_anyone=False):
    """Every friendly hit, as texts: the debriefing's count of friendlies the pilot destroyed,
    each logged hit of his on a unit of his side (1) (BY_ANYONE: anyone's), and the debriefing's
    complaint."""
    found = ["%d friendlies destroyed" % entry.result.friendly_units] if entry.result.friendly_units else []
    found += ["model %d by slot %d hit slot %d (result %d)" % (e.weapon_model, e.shooter_slot, e.target_slot,
                                                               e.result_code)
              for e in events if e.target_side == 1 and e.result_code in HIT_CODES
              and (by_anyone or e.shooter_slot == 0)]
    if "YOU DESTROYED" in text and "FRIENDL" in text:  # not the capture's "A FRIENDLY AIRBASE"
        found.append("the debriefing: %r" % text)
    return found


def mission_end(root, mission, flight, last, friendly_by_anyone=False):
    """The end every mission's script checks: flown at the default level, the pilot's one mission
    MISSION (b"guard.msn") flown with its goals met, the landing made, the pilot alive, his aircraft
    kept and undamaged (the debriefing's result and the health in the look LAST), the debriefing as
    the manual gives it whole (debrief.py: the RESULT box's words, the goals, kills and medals), no friendly hit
    (by him; FRIENDLY_BY_ANYONE: by anyone) and nothing fired at him (a missile in the log, a gun's
    burst in any look of FLIGHT). Returns (entry, events, problems)."""
    problems = Problems()
    problems.need(at_default_level(root), "not flown at the default level")
    entry, text, lost = mission_won(root, mission)
    problems += lost
    problems += debrief_problems(entry, mission)
    problems.need(entry.result.result == 0, "the aircraft came home damaged (result %d)" % entry.result.result)
    health = last.head.ownship_health
    problems.need(health == 1.0, "the aircraft's health %.3f at the last look, not 1" % health)
    b = open(os.path.join(root, "pilots/qorp0001.plt"), "rb").read()
    events = [MISSION_EVENT.view(b, PILOT_FILE_HEAD.size + PILOT_FILE_ENTRY.size + k * MISSION_EVENT.size)
              for k in range(min(entry.event_count, 100))]
    hits = friendly_hits(entry, events, text, friendly_by_anyone)
    problems.need(not hits, "a friendly was hit: %s" % "; ".join(hits))
    at_him = e2e_files.shots_at_pilot(events) + flight.bursts
    problems.need(not at_him, "shot at the pilot: %s" % "; ".join(at_him))
    return entry, events, problems


def verdict(run, f, problems, shots, said):
    """The end of a mission's script: the frames SHOTS all taken in F's folder, and no PROBLEMS
    (else Failed naming them all). Returns SAID, "%s" in it the pace."""
    for shot in shots:
        problems.need(run.shot_taken(f, shot), "no %s.bmp" % shot)
    if problems:
        raise Failed("; ".join(problems))
    return said % run.pace_text


def touchdown(look):
    """Where a look on the ground lies: (nm from the field, rolling toward it)."""
    p, v = look.pos, look.table.entity_velocity[0]
    toward = (QOR_FIELD[0] - p.north) * v[0] + (QOR_FIELD[1] - p.east) * v[1] > 0
    return e2e_files.miles_from(QOR_FIELD, p), toward


# ---- A mission's script.
class Run:
    """One run of a mission's script: GAME DATA BMP2PNG PACE from the command line, a scratch
    folder (removed at the end), the frames kept as PNG in the folder $SHOTS/PACE when SHOTS (the
    script's variable) is set."""

    def __init__(self, name, shots_variable, argv):
        self.game, self.data, self.bmp2png = argv[1:4]
        self.pace_text = argv[4] if len(argv) > 4 else "0"
        self.pace = Pace(self.pace_text)
        self.name = "%s (pace %s)" % (name, self.pace_text)
        self.mission = name
        self.shots = os.environ.get(shots_variable)
        self.work = tempfile.mkdtemp()
        self.flights = []

    def fresh(self, name):
        """A fresh copy of the demo data, the folder a flight runs in."""
        root = os.path.join(self.work, name)
        shutil.copytree(self.data, root)
        return root

    def flight(self, name, max_ticks=90000):
        """A new flight on a fresh copy of the data, its pace drawn afresh."""
        self.pace = Pace(self.pace_text)
        f = Flight(self, self.fresh(name), name, max_ticks)
        self.flights.append(f)
        return f

    def shot_taken(self, f, name):
        path = os.path.join(f.root, name + ".bmp")
        return os.path.exists(path) and os.path.getsize(path) > 0

    def keep_shots(self, root):
        if not self.shots:
            return
        to = os.path.join(self.shots, self.pace_text)
        os.makedirs(to, exist_ok=True)
        for n in sorted(os.listdir(root)):
            if n.endswith(".bmp"):
                subprocess.run([sys.executable, self.bmp2png, os.path.join(root, n),
                                os.path.join(to, n[:-4] + ".png")], check=False)

    def capture(self):
        """E2E_CAPTURE=DIR: every file the run left, with its checksum (as lib.sh's e2e_capture)."""
        to = os.environ.get("E2E_CAPTURE")
        if not to:
            return
        os.makedirs(to, exist_ok=True)
        listing = subprocess.run("find . -type f ! -name '*.script' -print0 | sort -z | xargs -0 -r sha256sum",
                                 shell=True, cwd=self.work, capture_output=True, text=True).stdout
        open(os.path.join(to, self.name + ".sha256"), "w").write(listing)


def main(name, shots_variable, fly, argv=None):
    """Runs FLY(run) (a mission's flights and checks; it raises Failed, or returns the line to print
    on success) and exits 0 or 1; the frames are kept on a failure too."""
    run = Run(name, shots_variable, argv or sys.argv)
    try:
        try:
            said = fly(run)
            for f in run.flights:
                run.keep_shots(f.root)
            print("%s: %s" % (name, said))
            return 0
        except Failed as e:
            for f in run.flights:
                f.kill()
                run.keep_shots(f.root)
                for row in f.trace[-int(os.environ.get("E2E_TRACE", "3")):]:
                    print("%s: look at %d: mission time %.1f s, height %d, speed %d, KTS %d, vertical speed %d, "
                          "on the ground %s, north %.0f, east %.0f, %d/%s" % ((f.name,) + row[:11]))
                tail = open(f.err_path, errors="replace").read().splitlines()[-5:]
                if tail:
                    print("%s: the game's last words: %s" % (f.name, " | ".join(tail)))
            f = run.flights[-1] if run.flights else None
            print("%s: %s" % (run.name, e), file=sys.stderr)
            if f is not None:
                print("%s: the failure at mission time %.1f s, after the action '%s'" % (
                    run.name, f.time, f.last_action()), file=sys.stderr)
                if f.listing:
                    f.listing.write("failed\t%s\t%.1f\t%s\n" % (f.name, f.time, str(e).replace("\n", " ")))
                    f.listing.flush()
            return 1
    finally:
        for f in run.flights:
            f.kill()
        run.capture()
        if os.environ.get("E2E_KEEP"):  # the flights' folders (their data roots, scripts and logs) kept
            shutil.copytree(run.work, os.path.join(os.environ["E2E_KEEP"], run.pace_text), dirs_exist_ok=True,
                            ignore=shutil.ignore_patterns("*.fifo"))
        shutil.rmtree(run.work, ignore_errors=True)

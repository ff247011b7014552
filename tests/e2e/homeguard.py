#!/usr/bin/env python3
"""Homeguard flown as MANUAL.md tells a newcomer, headless on a fresh
copy of the demo data: the roster's first pilot picks Homeguard from the
MISSIONS page's active-duty list and flies it at the level a new pilot has
(the demo's default, "Intermediate": he can be hit, damaged and shot down).
 - The scramble from runway 36, once the cockpit shows: the engine (9), full
   afterburner (\\ three times); at 160 knots on the HUD the stick back (keypad
   2 five times); as the wheels leave the ground (the HUD's height starts to
   climb) the stick centred (keypad 5) and the gear up (g); as the HUD's height
   passes 1,000 ft the afterburner out (- three times) and the autopilot (a)
   holds the height. Should it level off heading south (a take-off looped over
   the top), t turns it back for waypoint 1 and, once the HUD's heading reads
   north, t again flies on straight. Then the radar on (r) and the AIM-120 (3);
   levelled at 5,000 ft or more (too high to see the low second bomber), a and
   keypad 8 once, and as the HUD's height reads 4,500 keypad 5 and a.
 - The two MiG-21s come south down the valley. Once the nearer shows in the
   radar's box, 5 nm or more up the page, 2 twice locks it (SAM, then STT), i
   asks who it is ("NO RESP": an enemy; "NO TOI": nothing locked, @ twice and
   lock again once it shows), and at 12 nm on the HUD Enter fires an AIM-120,
   Enter again five seconds later a second. Once its box goes blank, @ twice
   puts the radar back in RWS; once a contact shows in the box 5 nm or more
   up the page, 2 twice, i, and at 12 nm (at once when nearer) Enter three
   times, three seconds apart.
 - Home, once its box goes blank too: y and l; at the mile the manual gives
   for the height held (8/QOR under 2,000 ft, 9 under 3,000, 10 under 4,000,
   11 higher; a mile sooner at a "+runs" pace, which presses idle's 25 - one
   by one) idle (- held some three seconds, or the 25 presses) and the speed
   brake out (b); at 250 knots on the HUD the gear down (g), the speed brake
   in (b) and five steps of throttle (=, two short or two over at a pace
   "+few" or "+many", one at "+few1" or "+many1"); once the FF figure's
   hundreds stand, its reading by the manual's table for the height held
   (the way down's rows) and a press of - or = for each step off
   (not at a pace "+check": the miscount is left to the check); the check: the HUD's
   Mach number as the height passes a third of the way down from the
   level-off to the field, read this person's own delay later: under the
   manual's line for the level-off (none under 1,500 ft, .217, .213, .207) =
   four times, at its own line or over (.240, .237, .233, .228) - three
   times and then c (chaff) every 5 s, this person's delay later each time,
   until the wheels are down; once the HUD's R reads 5, idle (- ten times)
   and the wheel brakes (b); once the HUD's speed reads 0, Esc and END
   MISSION. The way down is flown once more with idle and the wheel brakes
   40 s after the touchdown.
PACE (the fourth argument) is a person's: a number of seconds puts every
action that much after its cue, seedN each action its own 0 to 3 s after it,
wideN its own 0 to 6 s (e2e_drive.Pace). The script watches the one flight
(e2e_drive: a look every half second while it waits for a cue) and presses
each key at its cue plus the pace. The checks: the debriefing's success, the
pilot alive with his aircraft kept, undamaged and landed, both bombers downed
by his own AIM-120s (five fired, each from 2 to 12.5 nm: inside the zone's
inner mark it cannot arm), both shelters standing, no friendly hit, nothing fired at him; each bomber locked in STT and
answering "NO RESP" with the IFF lamp; the speed brake in after the gear. As
they show, each the moment the manual gives it, with its figures for the pace
flown: full afterburner at 160 knots; the gear up below 300 knots; the
level-off's height, as far above the height at the A lamp as the climb there
carries the jet, and held (so too at 4,500 ft from high up); each bomber's
lock held to the last AIM-120 at it, each leaving on it; each bomber first
in the box as far out as the manual says; the first 12.0 some 43 s or more
after the lock; each AIM-120 leaving as far out as its cue and this person's
pace allow; the check's speed on a way down set right; the touchdown short
of the field, rolling toward it, where the manual puts it for the way flown
(right or mended at the FF figure, two short or two over mended at the check);
the jet standing within some 25 s of the wheel brakes, the brake lamp lit and
the engine at idle, as far from the field as the manual says for the way
flown (with the brakes 40 s late too). HOMEGUARD_SHOTS=<folder> keeps the
frames as PNG;
E2E_DROP="<action>;..." leaves actions out (a lost step must fail a check).
The figures are figures.py's: a check's line held exact on both sides (a
run miscounted two short or two over must read on its own side of it), a
description held to the manual's range as the screen shows it."""
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import (AT_JAMMER, GUIDED)
from e2e_drive import (SIDES, TICK_LIMIT, TICKS, Failed, wheels_down, brakes_and_end, main, mission_end, pick_mission, qor_miles, stood_well,
                       touchdown)
from e2e_files import NM_FT, OS_PUBLIC, QOR_FIELD, launches, radar_tracks, section
from figures import FIELD_FT, FIVE_OVER_IDLE_RPM, IDLE_RPM as IDLE, IDLE_STOOD_RPM, LANDED_R, STEP_RPM, Homeguard as F, mach, within

RWS, STT, AIM_120 = 1, 4, 201
CHAFF_S = 6  # s a chaff bundle may hide a bomber from the lock, at most
# ft/s2: the autopilot levels the climb after the take-off as a pull-up between these (flown: 39 to 75)
PULL_UP = (30, 100)
FULL_AB = 3  # the afterburner's stage on the panel after three presses of \\
ESCORT = 3  # the MiG-29's entity slot
# The ways down, by the miscount the way down's check finds.
ALONE = F.ALONE
WAYS = {0: "right, or mended at the FF figure", -2: "two short, mended at the check", 2: "two over, mended at the check",
        ALONE: "two short, levelled under %d ft: no mend" % F.BANDS[0]}
# The figures (figures.py): the decisions held to their lines, the descriptions to the manual's
# rounded ranges.
HIGH, DOWN_TO, IDLE_RPM, GLIDE_RPM, GEAR_LIMIT = F.HIGH, F.DOWN_TO, IDLE_STOOD_RPM, FIVE_OVER_IDLE_RPM, F.GEAR_LIMIT
BOXED, LOCK_TO_12, BANDS, SLOW, FAST, SLOWED = F.BOXED, F.LOCK_TO_12, F.BANDS, F.SLOW, F.FAST, F.SLOWED
GAP = {1: 500, 2: 300}  # ticks between a bomber's AIM-120s
CLOSING = 0.3  # nm a second the range to a bomber falls, at most


def height_row(height):
    """The row of the manual's tables by the height held on the way home (START_BANDS)."""
    return sum(height >= b for b in F.START_BANDS)


HELD_ROWS = ["under %d ft" % F.START_BANDS[0]] + ["%d to %d ft" % p for p in zip(F.START_BANDS, F.START_BANDS[1:])] + [
    "%d ft or more" % F.START_BANDS[-1]]


def start_nm(height, runs):
    """The mile on the HUD's NN/QOR where the way down begins, for the height held on the way home:
    the higher, the sooner; a mile sooner with idle's presses made one by one."""
    return F.START_NM[height_row(height)] + (F.RUNS_SOONER if runs else 0)


def band(height):
    return sum(height >= b for b in BANDS)


def check_height(level):
    """A third of the way down from the level-off to the field."""
    return level - (level - FIELD_FT) / 3


def boxed(s):  # a contact in the radar's box, 5 nm or more up the page (an eighth of its 40 nm)
    return any(sym == 2 and y > F.BOX_UP_NM / F.PAGE_NM for sym, y, e in s.tracks)


def blank(s):  # the locked (or jamming) target's box gone
    return not any(sym in (3, 4) for sym, y, e in s.tracks)


def iff(s):  # the data-entry display's answer: "NO RESP" (an enemy), "ID OK" (a friend)
    return " ".join((s.panel.ded_line2[14:19] + s.panel.ded_line3[14:19]).decode(errors="replace").split())


def answered(s):
    """The answer to this `i`: an enemy's "NO RESP" comes with the IFF lamp (lit some 2 s), so an
    answer left on the display from an earlier `i` does not count; "NO TOI" when nothing is locked."""
    return iff(s) == "NO RESP" and s.panel.iff_alert == 1 or iff(s) in ("ID OK", "NO TOI")


def locked(s):  # STT: the radar page's mode and the target box on the locked contact
    return s.radar.radar_mode == STT and any(sym == 3 for sym, y, e in s.tracks)


def aboard(s):  # the missiles on the stores page
    return sum(st.station_count for st in s.stores.stations)


def rpm(s):
    return s.panel.panel_rpm


def left_to_check(pace):
    """The miscount the way down's check finds: the FF figure's reading mends it first, when read."""
    return pace.miscount if pace.throttle_unread else 0


def count_read(ff, held):
    """The miscount of the gear's = the FF figure reads at the height HELD, by the manual's table:
    -2 (two short or more) to 2 (two over or more)."""
    return sum(ff >= line for line in F.FF_LINES[height_row(held)]) - 2


def read_fuel_flow(f, held):
    """The run of = read off the FF figure once its hundreds stand after the run (a second or two),
    and mended by the table's presses: a press for each step off."""
    seen = []

    def standing(s):  # the hundreds where they were a second before
        seen.append(s.panel.panel_fuel_flow // 100)
        return len(seen) > 10 and seen[-1] == seen[-11]
    s = f.keep("flow", f.when("the FF figure's hundreds standing", standing, 1500, every=10, after=0))
    s = f.keep("flow", f.look(s.tick + f.pace.delay()))
    f.shot(s.tick, "flow")
    ff, lines = s.panel.panel_fuel_flow, F.FF_LINES[height_row(held)]
    steps = count_read(ff, held)
    # DECISION, both sides: each count reads in its own column of the table.
    f.figure("the FF figure after the gear's =, held %s (%s)" % (HELD_ROWS[height_row(held)], SIDES[f.pace.miscount]), ff,
             ((lines[f.pace.miscount + 1] if f.pace.miscount > -2 else 0),
              (lines[f.pace.miscount + 2] - 10 if f.pace.miscount < 2 else 99990)))
    f.must(steps == f.pace.miscount, "the FF figure read %d at %d ft after the run of =, the table's %s: the = were "
           "pressed %d times" % (ff, held, SIDES[steps], F.GLIDE_STEPS + f.pace.miscount))
    right = ("the FF figure in the table's right column", lambda s: count_read(s.panel.panel_fuel_flow, held) == 0)
    if steps:
        f.act("the FF figure: %s, %s" % ("over" if steps > 0 else "short", {1: "a step", 2: "two steps"}[abs(steps)]
                                         + (" back" if steps > 0 else " of throttle")),
              s, *["-" if steps > 0 else "="] * abs(steps), shows=right)


def chaff_to_touchdown(f):
    """Two over and mended at the check: chaff (`c`) at once and every few seconds (this person's
    own delay later each time) until the wheels are down, each bundle seen to go (a key that comes
    as the wheels touch drops none: the jet is down)."""
    n, at = 0, f.last
    while True:
        s = f.look(max(at, f.now))
        if s is None or s.on_ground or (s.radar_alt is not None and s.radar_alt <= LANDED_R):
            return
        n += 1
        f.act("chaff %d" % n, s, "c", shows=("a chaff bundle", lambda s, dropped=s.head.chaff_time:
                                                s.head.chaff_time > dropped or s.on_ground))
        at = f.last + F.CHAFF_EVERY * TICKS


def homeguard(f, brakes_late=0):
    """One flight; returns what the checks need. Each WITHIN is the latest, by the manual, that a
    person at the slowest pace flown would see the cue (ticks; margins for the pace's 6 s)."""
    need = f.need
    if f.pace.throttle_unread and abs(f.pace.miscount) == 1:
        raise Failed("pace %s: one step off is read at the FF figure; the way down's check parts two steps off "
                     "(the manual gives no way for one left to it)" % f.pace.text)
    first = pick_mission(f, "Homeguard")
    f.act("the engine", first, "9", shows=("the RPM gauge turning", lambda s: rpm(s) > 0))
    f.act("full afterburner", first.tick + 100, *["\\"] * F.AB_PRESSES, step=17,
          shows=("the jet rolling at full power", lambda s: rpm(s) >= 100 and s.speed > 0), within=2000)
    # Some 18 s after the full power's keys, the start included.
    s = f.when("the HUD's speed reads %d" % F.ROTATE_KT, lambda s: s.speed >= F.ROTATE_KT, 2500)
    f.must(s.panel.panel_ab_stage == FULL_AB, "the afterburner at stage %d at %d knots, not full (%d)" % (
        s.panel.panel_ab_stage, F.ROTATE_KT, FULL_AB))
    f.log("figure: %d knots on the HUD: Mach .%03d" % (F.ROTATE_KT, s.mach))
    f.act("the stick back", s, *["Keypad 2"] * F.STICK_BACK, shows=("the nose up", lambda s: s.pitch >= 3))
    # Some 4 s after the stick's keys.
    s = f.keep("lift-off", f.when("the HUD's height leaves the runway's", lambda s: s.height > 410, 1000))
    f.figure("the HUD's speed as the wheels leave the ground, knots", s.speed, F.LIFTOFF_KT)
    need(within(s.speed, F.LIFTOFF_KT), "the HUD read %d knots as the wheels left the ground: the manual gives %d to %d"
         % ((s.speed,) + F.LIFTOFF_KT))
    f.act("the stick centred, the gear up", s, "Keypad 5", "g",
          shows=("the GEAR lamp out", lambda s: s.panel.gear_down == 0), within=300)
    s = f.keep("gear up", f.look(f.last))
    f.figure("the gear's g, knots on the HUD", s.speed, F.GEAR_G)
    f.must(within(s.speed, F.GEAR_G), "the gear's g at %d knots on the HUD: the manual gives %d to %d" % (
        (s.speed,) + F.GEAR_G))
    f.must(f.seen.panel.panel_ias < GEAR_LIMIT, "the gear came up at %d knots on the KTS dial: it is damaged from %d"
           % (f.seen.panel.panel_ias, GEAR_LIMIT))
    # Some 10 s after the lift-off (6 with the keys late).
    s = f.when("the HUD's height reads {:,}".format(F.LEVEL_CUE_FT), lambda s: s.height >= F.LEVEL_CUE_FT, 1500)
    # The afterburner out is this step's own effect: left lit, the jet climbs on past the level-off.
    f.act("the afterburner out, the autopilot", s, *["-"] * F.AB_OUT, "a",
          shows=("the afterburner out, the RPM gauge at military power or under, the A lamp",
                 lambda s: s.panel.panel_ab_stage == 0 and rpm(s) <= 100 and s.panel.autopilot_on == 1))
    f.height_held("the afterburner out, the autopilot", f.seen, 60, PULL_UP)
    # Levelled off: the HUD's height steady (its vertical speed near 0), the wings level, the speed
    # picking up: a few hundred feet higher, up to 5,900 ft with the keys 6 s late; a minute at most.
    level = f.when("levelled off", lambda s: s.speed >= F.LEVELLED_KT and abs(s.hud.vertical_speed_fpm) < 300
                   and abs(s.pitch) < 3 and abs(s.hud.ladder_roll_deg) < 5, 6000)
    low, high = F.LEVEL
    f.figure("the level-off, ft", level.height, (low, high))
    f.must(low <= level.height <= high, "levelled at %d ft: the manual gives %d to %d for keys up to 6 s late" % (
        level.height, low, high))
    if 90 < level.hud.hud_heading_deg < 270:  # heading south: the take-off looped over the top
        f.act("the steering on (turned back)", level, "t",
              shows=("the steerpoint on the HUD", lambda s: s.hud.steerpoint_data_on == 1))
        s = f.when("the HUD's heading reads 00", lambda s: s.hud.hud_heading_deg < 3 or s.hud.hud_heading_deg > 357,
                   3000, after=300)
        f.act("the steering off", s, "t", shows=("no steerpoint on the HUD", lambda s: s.hud.steerpoint_data_on == 0))
    f.act("the radar, the AIM-120", f.last + 100, "r", "3",
          shows=("RWS, the AIM-120 selected", lambda s: s.radar.radar_mode == RWS and s.stores.current_weapon == 2))
    relevel = {}
    if level.height >= HIGH:  # too high to see the low second bomber: down, the autopilot again from DOWN_TO
        f.act("the autopilot off, the nose down", f.last, "a", "Keypad 8",
              shows=("the A lamp out, the nose below the horizon", lambda s: s.panel.autopilot_on == 0 and s.pitch < 0),
              within=1000)
        # The HUD reads 4,500 some 30 s later.
        s = f.when("the HUD's height reads %d" % DOWN_TO, lambda s: s.height <= DOWN_TO, 4500, every=25)
        f.act("the stick centred, the autopilot", s, "Keypad 5", "a",
              shows=("the A lamp", lambda s: s.panel.autopilot_on == 1))
        f.height_held("the stick centred, the autopilot", f.seen, 60, PULL_UP)
        relevel["down"] = True
    fired_at = {}
    for bomber, shots in F.SHOTS.items():
        for attempt in range(4):
            # The first within a few seconds of the radar (or as the nose comes up from high); the
            # second within some ten seconds of RWS, once the wreck's box at the page's foot goes.
            s = f.when("bomber %d in the radar's box" % bomber, boxed, 2500 if bomber == 1 and not attempt else 3000)
            if bomber == 1 and not attempt:
                f.shot(s.tick + 10, "boxed%d" % bomber)
            if not attempt and not relevel:  # from high up the first shows only as the nose comes up, near
                far = BOXED[bomber]
                f.figure("bomber %d first in the box, nm" % bomber, round(s.range_nm or -1, 1), far)
                f.must(s.range_nm is not None and within(s.range_nm, far),
                       "bomber %d showed in the box at %s nm: flown by the manual, %g to %g (it says some %s)" % (
                           bomber, "no range" if s.range_nm is None else "%.1f" % s.range_nm, far[0], far[1],
                           "%g to %g" % far))
            box = s
            f.act("bomber %d: SAM, STT" % bomber, s, "2", "2", step=20)
            lock = f.last
            # The lock, read off the radar page's STT and the target box; or the contact gone from
            # the box before it (then `i` says NO TOI).
            s = stt = f.when("bomber %d: STT and the target box (or the contact gone)" % bomber,
                             lambda s: locked(s) or not boxed(s), 300, every=25, after=25)
            # Locked as it shows in the box: nearer by no more than this person's delay allows.
            if locked(s) and box.range_nm is not None and s.range_nm is not None:
                lowest = box.range_nm - CLOSING * (f.pace.latest() + 2)
                f.log("figure: bomber %d locked at %.1f nm (at least %.1f)" % (bomber, s.range_nm, lowest))
                f.must(s.range_nm >= lowest, "bomber %d locked at %.1f nm: in the box at %.1f, each press %g s late, "
                       "gives %.1f at least" % (bomber, s.range_nm, box.range_nm, f.pace.latest(), lowest))
            f.act("bomber %d: who is it?" % bomber, s, "i",
                  shows=("the IFF answer", lambda s: answered(s) or iff(s) == "NO TOI"))
            s = f.keep("iff%d" % bomber, f.look(f.now))
            if iff(s) != "NO TOI":
                break
            # The contact was gone from the box as 2 was pressed (a low one, seen from high up, comes
            # and goes): nothing locked. Back to RWS, and the next time it shows.
            f.act("bomber %d: nothing locked, back to RWS" % bomber, s, "@", "@", step=20,
                  shows=("RWS", lambda s: s.radar.radar_mode == RWS))
        tracks = [(t.track_symbol, t.track_entity) for t in radar_tracks(s.radar)]
        need(s.radar.radar_mode == STT and tracks == [(3, bomber)] and iff(s) == "NO RESP",
             "bomber %d: radar mode %d, tracks %s, the IFF answer %r" % (bomber, s.radar.radar_mode, tracks, iff(s)))
        # The lock held from here to the last AIM-120 at it (or the bomber down first).
        free = f.keeps("bomber %d: SAM, STT" % bomber, "STT on bomber %d" % bomber,
                       lambda s, b=bomber: s.table.entity_state[b] != 1
                       or s.radar.radar_mode == STT and b in [e for sym, y, e in s.tracks], grace=CHAFF_S)
        # The first: some 43 to 58 s after the lock; the second up to some 15 s after it.
        s = f.when("bomber %d: the HUD's range reads %.1f" % (bomber, F.FIRE_NM),
                   lambda s: s.range_nm is not None and round(s.range_nm, 1) <= F.FIRE_NM, 6500 if bomber == 1 else 2000)
        fired_at[bomber] = (s.tick - lock) / 100
        f.log("figure: bomber %d: 12.0 nm %.1f s after the lock" % (bomber, fired_at[bomber]))
        if bomber == 1 and not relevel:
            f.must(fired_at[1] <= LOCK_TO_12 + 1, "bomber 1: the range read 12.0 %.1f s after the lock: the manual "
                   "gives up to %d s" % (fired_at[1], LOCK_TO_12))
        n, cue = aboard(s), s
        # The first at the 12.0, or at once when the lock (and `i` after it) came nearer.
        start = min(F.FIRE_NM, stt.range_nm - CLOSING * (f.pace.latest() + 1))
        for k in range(shots):
            what = "bomber %d: an AIM-120" % bomber if k == 0 else "bomber %d: AIM-120 %d" % (bomber, k + 1)
            before = s
            t = f.act(what, s if k == 0 else f.last + GAP[bomber], "Return",
                      shows=("an AIM-120 gone from the stores", lambda s, n=n - k: aboard(s) == n - 1))
            if k == 0:
                f.shot(t + 50, "fired%d" % bomber)
            # Fired at the 12.0 (or at once, nearer) and the next some GAP s apart: each leaves as far
            # out as that allows a person at this pace, the closing speed at its highest.
            s = f.seen
            lowest = start - CLOSING * (k * GAP[bomber] / 100 + (k + 1) * f.pace.latest() + 2)
            f.log("figure: %s at %.1f nm (at least %.1f)" % (what, s.range_nm or -1, lowest))
            f.must(s.range_nm is not None and s.range_nm >= lowest,
                   "left at %s nm: fired from %.1f (the 12.0, or the lock's range when nearer) and each press %g s "
                   "late gives %.1f nm at least" % ("no range" if s.range_nm is None else "%.1f" % s.range_nm,
                                                    start, f.pace.latest(), lowest))
            # On the bomber locked, steering (or at it jamming, as the manual warns).
            f.left_on(what, before, bomber, states=(GUIDED, AT_JAMMER))
        free()
        # The missiles fly some 15 to 33 s; the box goes blank some 12 s after the hit.
        s = f.when("bomber %d: its box blank" % bomber, blank, 5000, after=100)
        if bomber == 1:
            f.act("the radar back to RWS", s, "@", "@", step=20, shows=("RWS", lambda s: s.radar.radar_mode == RWS))
    f.act("home", s, "y", "l", shows=("NN/QOR on the HUD", lambda s: s.base == "QOR" and s.steer > 0))
    # Turned for home as the box went blank: no farther north than this person's delay allows.
    farther = f.seen.miles(QOR_FIELD) - s.miles(QOR_FIELD)
    allowed = s.ground_speed_kt / 3600 * (f.pace.latest() + 2)
    f.log("figure: home %.1f nm farther out than at the blank box (at most %.1f)" % (farther, allowed))
    f.must(farther <= allowed, "home turned %.1f nm farther out than where the box went blank: each press %g s late "
           "gives %.1f at most" % (farther, f.pace.latest(), allowed))
    # The way down begins at a mile set by the height held (two miles sooner with idle's presses one
    # by one): some two and a half minutes later.
    held = f.seen.height
    home_nm = start_nm(held, f.pace.runs)
    s = start = f.keep("home", qor_miles(f, home_nm, within=21000))
    f.shot(s.tick + 10, "home")
    if relevel:  # the height the autopilot took after the way down from too high, held since
        level = s
    miles = {}  # the HUD's height and speed at each whole mile to QOR on the way down
    f.watchers.append(lambda s: s.base == "QOR" and miles.setdefault(s.steer, (s.height, s.speed)))
    f.figure("the HUD's speed at the way down's mile, knots", start.speed, F.MILE_KT)
    f.need(within(start.speed, F.MILE_KT), "the HUD's speed read %d at the way down's mile: the manual gives %d to %d"
           % ((start.speed,) + F.MILE_KT))
    sink = {"most": 0}  # ft a second, the steepest sink from the gear on (before the wheels touch)
    if f.pace.runs:  # a person's hand: the 25 presses one by one, as the manual offers beside the hold
        f.act("idle", s, *["-"] * F.IDLE_PRESSES, shows=("the RPM gauge down to 50", lambda s: rpm(s) <= IDLE))
        up = f.last
    else:
        up = f.hold("idle", s, "-", 300, shows=("the RPM gauge down to 50", lambda s: rpm(s) <= IDLE))
    f.act("the speed brake out", up, "b", paced=False, shows=("the speed brake out", lambda s: s.head.speed_brake_out == 1))
    f.keep("idle", f.look(f.last + 100))
    # 20 to 27 s after the start's mile (30 to 37 with the presses one by one), this person's delay
    # included; a minute at the latest.
    s = f.when("the HUD's speed reads %d" % F.GEAR_CUE_KT, lambda s: s.speed <= F.GEAR_CUE_KT, 6000)
    slowed = f.figure("%d knots after the way down's mile, s%s" % (F.GEAR_CUE_KT, ", runs" if f.pace.runs else ""),
                      (s.tick - start.tick) / 100, SLOWED[f.pace.runs])
    f.must(within(slowed, SLOWED[f.pace.runs]), "the HUD's speed read %d %.1f s after the %d/QOR: the manual gives %d "
           "to %d s" % ((F.GEAR_CUE_KT, slowed, home_nm) + SLOWED[f.pace.runs]))
    glide = GLIDE_RPM + STEP_RPM * f.pace.miscount
    gear = f.act("the gear down, the speed brake in, five steps of throttle", s, "g", "b",
                 *f.pace.miscounted("=", F.GLIDE_STEPS),
                 shows=("the GEAR lamp, the speed brake in, the RPM gauge at %d" % glide,
                        lambda s: s.panel.gear_down == 1 and s.head.speed_brake_out == 0 and rpm(s) == glide
                        and not s.on_ground))
    # A few seconds late is no harm, the jet only slower: the HUD's speed as the GEAR lamp lights.
    f.figure("the HUD's speed as the gear comes down, knots", f.seen.speed, (F.GEAR_DOWN_KT, F.GEAR_CUE_KT))
    f.must(f.seen.speed >= F.GEAR_DOWN_KT, "the gear came down at %d knots on the HUD: the manual gives %d at the "
           "least, a few seconds after %d" % (f.seen.speed, F.GEAR_DOWN_KT, F.GEAR_CUE_KT))
    f.watchers.append(lambda s: not s.on_ground and sink.update(
        most=max(sink["most"], s.table.entity_velocity[0][2])))
    f.keep("rpm", f.look(max(f.last, gear) + 200))
    if not f.pace.throttle_unread:
        read_fuel_flow(f, level.height)
    # The check: the HUD's speed as the height passes a third of the way down, read this person's
    # own delay later (in the settle the speed changes a knot or two in 3 s): a minute or two after
    # the gear.
    at = check_height(level.height)
    s = f.keep("check", f.when("the HUD's height reads %d" % at, lambda s: s.height <= at, 15000))
    s = f.keep("read", f.look(s.tick + f.pace.delay()))
    f.log("figure: the check: %d knots at %d ft (%d below the level-off), %d/QOR, Mach .%03d, level %d" % (
        s.speed, s.height, level.height - s.height, s.steer, s.mach, level.height))
    slow, fast = SLOW[band(level.height)], FAST[band(level.height)]
    # The decision, both sides: a right count reads between the lines, two short under the slow one,
    # two over at the fast one or more (each run the manual's mend is for must be found by it). From
    # a level-off under the first band there is no slow line: two short is left alone there.
    way = left_to_check(f.pace)
    if way == -2 and slow is None:
        way = ALONE
    slow = slow or 0
    side = "two short, no line" if way == ALONE else SIDES[way]
    levelled = (("under %d ft" % BANDS[0],) + tuple("%d ft or more" % b for b in BANDS))[band(level.height)]
    span = {0: (slow, fast - 1), ALONE: (slow, fast - 1), -2: (0, slow - 1), 2: (fast, 999)}[way]
    f.figure("the check's Mach number, levelled %s (%s)" % (levelled, side), s.mach, span)
    f.must(within(s.mach, span), "the check read Mach %s on the HUD: the manual's line is %s (slow under it) and %s "
           "(fast at it or over), and the = were pressed %s" % (mach(s.mach), mach(slow), mach(fast), side))
    if s.mach >= fast:
        f.act("the check: fast, three steps back", s, *["-"] * F.MEND_BACK, paced=False,
              shows=("the RPM gauge three steps down", lambda s, r=rpm(s): r - 2 * F.MEND_BACK <= rpm(s) <= r - 4))
        chaff_to_touchdown(f)
    elif s.mach < slow:
        f.act("the check: slow, four steps of throttle", s, *["="] * F.MEND_UP, paced=False,
              shows=("the RPM gauge four steps up", lambda s, r=rpm(s): r + 6 <= rpm(s) <= r + 2 * F.MEND_UP))
    # The touchdown at most some 2.5 minutes on.
    s, touch = wheels_down(f, 15000)
    # As the manual gives them for the way flown (the others' unsaid).
    for name, value, spans in (("the HUD's speed at the touchdown, knots", touch.speed, F.TOUCH_KT),
                               ("the steepest sink from the gear, ft a second", round(sink["most"]), F.SINK_FPS)):
        f.figure("%s (%s)" % (name, side), value, spans.get(way))
        f.need(way not in spans or within(value, spans[way]), "%s: %d, the manual's %d to %d for the way flown (%s)"
               % ((name, value) + spans.get(way, (0, 0)) + (side,)))
    f.keep("touchdown", touch)
    b, s = brakes_and_end(f, s.tick + brakes_late, F.TO_IDLE, F.STOP_S, step=5)
    return dict(level=level, home_nm=home_nm, fired_at=fired_at, gear=gear, brakes=b, miles=miles, way=way)


def fly(run):
    f = run.flight("fly")
    got = homeguard(f)
    code = f.code
    if code != 3:
        raise Failed("the flight ended with %s, not 3 (back to the Control Center)" % code)
    late = run.flight("late")
    late_way = homeguard(late, brakes_late=4000)["way"]
    if late.code != 3:
        raise Failed("the flight with the brakes late ended with %s, not 3" % late.code)

    root = f.root
    last = f.kept["stopped"]
    entry, events, problems = mission_end(root, b"guard.msn", f, last, friendly_by_anyone=True)
    need = problems.need
    problems += f.problems + late.problems
    # The touchdown: short of the field or on it, rolling toward it, and as far out as the manual
    # says for the height the autopilot levelled off at.
    for g, name in ((f, "the touchdown"), (late, "with the brakes late, the touchdown")):
        off, toward = touchdown(g.kept["touchdown"])
        need(off <= max(F.PAST.values()) or toward, "%s %.2f nm past the field" % (name, off))
    height = got["level"].height
    off, toward = touchdown(f.kept["touchdown"])
    way = got["way"]
    low, high = F.TOUCHDOWN[way]
    past = F.PAST[way]
    f.figure("the touchdown, nm from the field (%s; past it: less than 0)" % WAYS[way],
        round(off if toward else -off, 2), (-past, high))
    # Whole miles, as the HUD's miles to QOR read them.
    need(within(round(off), (low, high)) and toward or not toward and off <= past, "levelled at %d ft, home from %d/QOR: "
         "touched down %.2f nm from the field, %s it (the manual: %g to %g nm short of it%s)" % (
             height, got["home_nm"], off, "rolling toward" if toward else "past", low, high,
             ", or up to %g past it" % past if past else ""))
    print("homeguard: lift-off at %d knots on the HUD, %d at the gear's g; levelled at %d ft" % (
        f.kept["lift-off"].speed, f.kept["gear up"].speed, height))
    print("homeguard: levelled at %d ft, home from %d/QOR; touched down %.2f nm from the field (the manual: %.1f to "
          "%.1f), %.1f s after the gear" % (height, got["home_nm"], off, low, high,
                                           (f.kept["touchdown"].tick - got["gear"]) / 100))
    # The touchdown's time after the gear, and after the start; where the MiG-29 escort was as the
    # wheels touched (it follows the jet down the approach and fires only at one still in the air).
    t = f.kept["touchdown"]
    after = f.figure("the touchdown, s after the gear (%s)" % WAYS[way], round((t.tick - got["gear"]) / 100),
                     F.AFTER_GEAR[way])
    need(within(after, F.AFTER_GEAR[way]), "the touchdown %d s after the gear: the manual gives %d to %d for the "
         "way flown (%s)" % ((after,) + F.AFTER_GEAR[way] + (WAYS[way],)))
    f.figure("the touchdown, s after the start (%s)" % WAYS[way], round(t.time), F.DOWN_AFTER_START)
    need(within(t.time, F.DOWN_AFTER_START), "touched down %.0f s after the start: the manual gives %d to %d" % (
        (t.time,) + F.DOWN_AFTER_START))
    if t.table.entity_state[ESCORT] == 1:
        escort = t.table.entity_position[ESCORT]
        behind = f.figure("the escort at the touchdown, nm (%s)" % WAYS[way], round(t.miles((escort.north, escort.east)),
                                                                                    1), F.ESCORT_NM)
        need(within(round(behind), F.ESCORT_NM), "the MiG-29 escort %.1f nm off at the touchdown: the manual gives %d "
             "to %d" % ((behind,) + F.ESCORT_NM))
    c, r = f.kept["check"], f.kept["read"]
    print("homeguard: the RPM gauge at idle %d, after the gear's = %d; the check's cue at %d ft, read at %d ft, "
          "%d knots on the HUD%s; the HUD at each mile: %s" % (
              f.kept["idle"].panel.panel_rpm, f.kept["rpm"].panel.panel_rpm, c.height, r.height, r.speed,
              "".join(", " + w for w, _, t in f.actions if w.startswith("the check:") and t),
              ", ".join("%d/QOR %d ft %d kt" % ((k,) + v) for k, v in sorted(got["miles"].items(), reverse=True)
                        if k <= got["home_nm"])))
    # Each stop: standing on its wheel brakes at idle, as far from the field as the manual gives
    # for the way flown.
    for g, name, w in ((f, "at the end", way), (late, "with the brakes 40 s late, at the end", late_way)):
        s = g.kept["stopped"]
        off, wrong = stood_well(s, IDLE_RPM)
        need(not wrong, "%s: %s" % (name, wrong))
        stood = F.STOOD[w][g is late]
        g.figure("stood, nm from the field (%s%s)" % (WAYS[w], ", the brakes 40 s late" if g is late else ""),
                 round(off, 2), stood)
        need(within(off, stood), "%s: standing %.2f nm from the field: the manual gives %g to %g for the way flown "
             "(%s)" % ((name, off) + stood + (WAYS[w],)))
        g.figure("stood, s after the wheel brakes", (s.tick - g.action_tick("idle, the wheel brakes")) / 100,
                 (0, F.STOP_S))
        print("homeguard: %s standing %.2f nm from the field, %.1f s after the wheel brakes" % (
            name, off, (s.tick - g.action_tick("idle, the wheel brakes")) / 100))
    failed = section(last.data, b"\nOWNSHIP_SAVE", OS_PUBLIC.size, "homeguard", "ownship")[2301:2316]
    need(not any(failed), "systems failed: %s" % failed.hex())
    t = last.table
    need(t.entity_state[20] == 1 and t.entity_state[21] == 1, "the shelters: %d %d" % (t.entity_state[20],
                                                                                      t.entity_state[21]))
    downed = {e.target_slot for e in events if e.shooter_slot == 0 and e.weapon_model == AIM_120
              and e.result_code == 16}
    need(downed == {1, 2}, "the bombers downed by the pilot: %s" % sorted(downed))
    fired = launches(events, (AIM_120,))
    need(len(fired) == 5, "%d AIM-120s fired, not 5" % len(fired))
    # Fired from high up, the first bomber shows near and its second AIM-120 goes at some 3 nm: room
    # enough, as the manual says, down to the zone's inner mark at some 2 nm.
    far = [round(e.range / NM_FT, 1) for e in fired if not 2.0 <= e.range / NM_FT <= 12.5]
    need(not far, "AIM-120s fired outside 2 to 12.5 nm: %s" % far)
    print("homeguard: 12.0 nm %s s after the lock; AIM-120s from %s nm" % (
        " and ".join("%.1f" % t for t in got["fired_at"].values()),
        ", ".join("%.1f" % (e.range / NM_FT) for e in fired)))
    for shot in ("boxed1", "fired1", "home", "landed") + (() if run.pace.throttle_unread else ("flow",)):
        need(run.shot_taken(f, shot), "no %s.bmp" % shot)
    if problems:
        raise Failed("; ".join(problems))
    return "at pace %s the newcomer downed both bombers, kept the shelters and landed at Qor alive, his jet " \
           "undamaged" % run.pace_text


if __name__ == "__main__":
    sys.exit(main("homeguard", "HOMEGUARD_SHOTS", fly))

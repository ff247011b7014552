#!/usr/bin/env python3
"""The Tide flown as MANUAL.md tells a newcomer, headless on a fresh
copy of the demo data: picked from the MISSIONS page's active-duty list and
flown at the level a new pilot has (the demo's default, "Intermediate": the
aircraft can be hit, damaged and shot down), from the mission's own start,
inland 23 nm north of the convoy and heading straight at it.
 - Once the cockpit shows: the radar on (r), the AIM-120 (3), military power
   (\\, then -) and the autopilot holding the height (a); once the MiG-21 shows
   in the radar's box, 2 twice locks it (SAM, then STT), and once the HUD's
   range reads 12.0 four AIM-120s go at it some five seconds apart, the lock
   held until four seconds after the last.
 - The ships: some four seconds after the fourth, 4 three times (the ground
   map with no store, the Mk 84, the AGM-65) and 6 three times (the weapon
   video). Once the ground map shows the ships, 2 locks the leading freighter
   (FTT), and at IN RNG two Mavericks go at it, 4 s apart; @ steps the radar
   back to the ground map; once the ships show again 1 makes the other
   freighter the target and 2 locks it, and once it is locked two more
   Mavericks go, 4 s apart. Then y and l, and q four times.
 - Home: at 35/QOR Q four times; at 26/QOR the throttle ten steps back, the
   speed brake out and the autopilot off (b, a) (the ten presses two short or
   two over at a pace "+few" or "+many"); once the HUD's speed reads under 290 the gear
   (g); at 12/QOR the check: the HUD's height against the manual's table, and
   its mend when the jet is more than 1,000 ft off it (above: - once for each
   500 ft; below: a and = four times, the height held until the table's
   height at the miles shown comes down to it, then a and - twice); once the
   HUD's R reads 5, idle (- fifteen times more) and the wheel brakes
   (b); once the HUD's speed reads 0, Esc, END MISSION.
PACE (the fourth argument) is a person's pace (e2e_drive.Pace); the script
watches the one flight and presses each key at its cue plus the pace (a run
the manual times by the person's own count, "4 seconds later", "some four
seconds after the fourth", goes by that count). Each action checks the effect
the manual promises for it as it shows (the radar's mode and lock, the store
the HUD names, the weapon video on the right display, LOCK, IN RNG and MAV INF
on it, the stores left, the HUD's 5x and 1x, the A lamp, the speed brake, the
RPM gauge, the gear), and each cue is waited for no longer than the manual
allows: a step left out or late fails the run at once, by its name. So does
a lock not held until the last shot on it (a chaff bundle may hide the MiG
some 5 s), a missile that leaves on anything but what is locked or unguided
(the MiG's JAM aside), and the autopilot's hold of the height at the start
and in the mend from low (levelled as its climb or sink allows, held, never
leaping). Each
AIM-120 that hits brings the MiG down 85 times in 100; where it still flies
30 s after the fourth (and comes on to fire), the script flies again with FLY
clicked a fifth of a second later (other draws).
TIDE_BRAKES_LATE=S puts the idle and the wheel brakes S seconds after the
touchdown (the jet must still stop inside the field's 5 nm).
TIDE_GLIDE_AT=N begins the way down at N/QOR, a person late to its 26 (the
manual's mend for a way down begun at 24/QOR or nearer: - once at 12/QOR,
twice from 8,000 ft, three times from 9,000).
The figures, the manual's ranges read to its precision: the MiG in the radar's
box 15 to 25 s after the start; the 12.0 within a minute of the lock; the
ships on the ground map 5 to 10 s after their keys (and again after @) and
10 to 13 nm off; the other freighter's lock 6.5 to 9 nm out; the HUD's miles
where 1x and the glide's keys take effect, no nearer than their cues (35,
26/QOR) and the pace allow, 1x at 35 to 28; the HUD's speed at 26/QOR; the
gear's cue (its time after the glide's keys, height and miles) and the speed
at 12/QOR with the gear down, for a right count begun at 26; the HUD's
height at 12/QOR for the ten steps as pressed (two short, two over); the
HUD's speed at the touchdown and its time after the glide's keys; the
touchdown short
of the field, rolling north, as flown or as mended from high or low; the jet
standing 0 to 3 nm short of the field with the brakes at the touchdown
and no mend (where that height puts the flight in the row of a gear some 20 s
late, where that row says too); standing within some 35 s of the wheel brakes with the brake lamp
lit, by the field; the debriefing: the goals met, the pilot alive with his
aircraft kept, undamaged and landed, both freighters sunk by his Mavericks, the
MiG-21 shot down by his AIM-120s, four of each fired, no friendly hit and
nothing shot at him nor hitting him, each Maverick's flight 25 to 85 s; the
whole flight 13 to 15 minutes to standing.
TIDE_SHOTS=<folder> keeps the frames as PNG.
The figures are figures.py's: a check's line held exact on both sides (a
run miscounted two short or two over must read on its own side of it), a
description held to the manual's range as the screen shows it."""
import math
import os
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import (AT_JAMMER, GUIDED)
from e2e_drive import (Failed, wheels_down, brakes_and_end, fly_drawn, main, mission_end, pick_mission, qor_miles,
                       stood_well, touchdown, verdict)
from e2e_files import launches, HIT_CODES, NM_FT, QOR_FIELD
from figures import STEP_RPM, TEN_UNDER_MIL_RPM, Tide as F, dial, within

RWS, STT, GM, FTT = 1, 4, 7, 8
FIRST, SECOND, MIG = 40, 41, 1
AIM_120, AGM_65 = 201, 204  # the log's weapon models
AIM_120_STORE, AGM_65_STORE = 2, 3  # the stores as the HUD names them
VIDEO_PAGE, MAV = 6, 1
# ft/s2: the autopilot levels a sink as a pull-up between these (the mend from low, at 230 knots:
# some 12)
PULL_UP = (6, 80)
CHAFF_S = 6  # s a chaff bundle hides the MiG from the lock, at most (the manual's 5)

# The figures (figures.py): the decisions held to their lines, the descriptions to the manual's
# rounded ranges.
GLIDE, GLIDE_NM, LATE_NM, CHECK_NM, OFF_FT, SINKS_FPM = F.GLIDE, F.GLIDE_NM, F.LATE_NM, F.CHECK_NM, F.OFF_FT, F.SINKS_FPM
AT_CHECK, GLIDE_RPM, GEAR_NM, TOUCHDOWN, STOP = F.AT_CHECK, TEN_UNDER_MIL_RPM, F.GEAR_NM, F.TOUCHDOWN, F.STOP
LATE_GEAR_READS, LATE_GEAR_NM = F.LATE_GEAR_READS, F.LATE_GEAR_NM
CLOSING_AIR, CLOSING_SEA, IN_RANGE_NM, MIG_SHOWS, SECOND_LOCK_NM = (F.CLOSING_AIR, F.CLOSING_SEA, F.IN_RANGE_NM,
                                                                   F.MIG_SHOWS, F.SECOND_LOCK_NM)


def reads(s, rpm):
    """The RPM gauge at RPM: it cuts the fraction, and the engine's speed drifts a little with the
    jet's, so a reading one under or over is the same step (each step moves it 2)."""
    return abs(s.panel.panel_rpm - rpm) <= 1


def frame(f, name):
    """The frame NAME as the last action's effect shows (the look that saw it may lie past its keys)."""
    f.shot(f.now + 25, name)


def went(f, what, now, cue, closing, seen=None):
    """The HUD's range NOW (nm) where WHAT took effect (SEEN: showed), its cue at the range CUE: a
    person at this pace is at most his latest delay and a second past it, at CLOSING nm a second."""
    least = cue - (f.pace.latest() + 1) * closing
    if now < least:
        raise Failed("%s: %s %.1f nm out, nearer than the %.1f its cue at %.1f and the pace allow" % (
            what, seen or "went", now, least, cue))


def keyed_by(f, what, cue, first, slack=2, turned=False):
    """The HUD's miles to QOR where WHAT took effect (f.seen), its cue the look CUE and its first key
    at tick FIRST: a person at this pace keys it within his latest delay, his run of keys takes what
    it takes, and the effect shows within SLACK s; the miles fall at the cue's ground speed (times
    the time compression shown). TURNED: CUE is the first look (half a second apart) to read its
    mile, so the jet was then within that half second of the mile above."""
    factor = cue.hud.compression_factor if cue.hud.compression_cue_on else 1
    seconds = f.pace.latest() + (f.last - first) / 100 + slack + (0.5 if turned else 0)
    least = math.floor(cue.steer + (1 if turned else 0) - cue.ground_speed_kt / 3600 * factor * seconds)
    f.must(f.seen.steer >= least, "%s at %d/QOR: from its cue at %d/QOR, each key up to %g s late, at the nearest "
           "%d/QOR" % (what, f.seen.steer, cue.steer, f.pace.latest(), least))


def tracked(s):
    return [e for sym, y, e in s.tracks]


def miles(f, n, within):
    """N/QOR as a person reads it at 1x, a mile at a time: a first reading well under N means the
    jet came to N at the time compressed (or on a way other than the manual's)."""
    s = qor_miles(f, n, within=within)
    if s.steer < n - 1:
        raise Failed("%d/QOR: the HUD read %d/QOR when it first showed under %d, after '%s'" % (
            n, s.steer, n + 1, f.last_action()))
    return s


def mend(f, s, begun):
    """The manual's mend at the check S, the way down begun at BEGUN/QOR: more than OFF_FT above the
    table's height, - once for each 500 ft above (begun late, at LATE_NM or nearer: once, twice
    from 8,000 ft, three times from 9,000); more than OFF_FT below, the autopilot holds the height and four steps of throttle
    hold the speed until the table's height for the miles shown comes down to it, then the autopilot
    off and two steps back. Returns which (None, "high", "low")."""
    off = s.height - GLIDE[CHECK_NM]
    rpm = s.panel.panel_rpm
    f.log("the check at %d/QOR: %d ft, %+d ft off the table's" % (CHECK_NM, s.height, off))
    if off > OFF_FT:
        # Four at most: from 7,100 ft (two short) three presses came down 1.75 to 3.9 nm short.
        n = min(off // F.PER_FT, F.MOST_BACK)
        if begun <= LATE_NM:
            # A way down begun late holds the ten's glide, only higher and faster: the ten's mend would
            # take it down miles short (from 7,700 ft at 12/QOR, begun at 22, three presses touched down
            # 5.5 nm short, four 6.6; from 8,750, begun at 19, four 5.0). Once, and once more from
            # each of 8,000 and 9,000 ft, came down 1.6 to 3.5 nm short from 6,900 to 9,550 ft.
            n = 1 + sum(s.height >= h for h in F.LATE_FT)
        f.act("the mend: the throttle back", s, *["-"] * n, shows=("the RPM gauge %d" % (rpm - STEP_RPM * n),
                                                                 lambda s: reads(s, rpm - STEP_RPM * n)))
        return "late" if begun <= LATE_NM else "high"
    elif off < -OFF_FT:
        up = rpm + STEP_RPM * F.LOW_UP
        first = f.act("the mend: the height held", s, "a", *["="] * F.LOW_UP,
                      shows=("the A lamp, the RPM gauge %d" % up,
                             lambda s: s.panel.autopilot_on == 1 and reads(s, up)))
        # Held where the A lamp lit: the jet sinks at most some 3,000 ft a minute until then.
        least = s.height - SINKS_FPM / 60 * (f.pace.latest() + (f.last - first) / 100 + 2)
        f.must(f.seen.height >= least, "the height held at %d ft: from %d at the check, each key up to %g s late, "
               "at the least %d" % (f.seen.height, s.height, f.pace.latest(), least))
        f.height_held("the mend: the height held", f.seen, 30, PULL_UP)
        h = s.height
        # From 2,600 ft the table comes down to it at 6/QOR, at the held speed some 100 s on.
        s = f.when("the table's height down to the held one",
                   lambda s: s.base == "QOR" and s.steer in GLIDE and GLIDE[s.steer] <= h, within=18000)
        back = up - STEP_RPM * F.LOW_BACK
        first = f.act("the mend: the glide again", s, "a", *["-"] * F.LOW_BACK,
                      shows=("the A lamp out, the RPM gauge %d" % back,
                             lambda s: s.panel.autopilot_on == 0 and reads(s, back)))
        keyed_by(f, "the A lamp out", s, first, turned=True)
        return "low"
    return None


def rows(span, way, late_gear, check):
    """Where the jet comes down or stands (nm short of the field; past it, less than 0) by the row of
    the manual's table the flight flew, as the HUD's height at the check decides it: SPAN, the way
    flown's row; a right count that reads there as one with the gear some 20 s late does
    (LATE_GEAR, the reading inside both rows) may come down or stand where either row says."""
    if way is not None or not late_gear:
        return span
    if not within(dial(check.height), AT_CHECK[0]):  # the late gear's row alone
        return LATE_GEAR_NM
    return min(span[0], LATE_GEAR_NM[0]), max(span[1], LATE_GEAR_NM[1])


def ships(s):  # the ground map shows the ships
    return s.radar.radar_mode == GM and len(s.tracks) >= 4


def fly(run):
    f, got = fly_drawn(run, "fly", tide)
    return check(run, f, got)


def tide(f, fly_tick):
    need = f.need
    brakes_late = int(os.environ.get("TIDE_BRAKES_LATE", "0")) * 100
    first = pick_mission(f, "Tide", fly_tick)
    f.act("the radar, the AIM-120, military power, the height held", first, "r", "3", "\\", "-", "a",
          shows=("RWS, the AIM-120 named, military power, the A lamp",
                 lambda s: s.radar.radar_mode == RWS and s.hud.weapon_label == AIM_120_STORE
                 and s.panel.panel_rpm == 100 and s.panel.panel_ab_stage == 0 and s.panel.autopilot_on == 1))
    lamp = f.seen
    # The afterburner lights a while after its key: read the stage again three seconds on.
    s = f.look(f.last + 300)
    if s.panel.panel_ab_stage != 0:
        raise Failed("the radar, the AIM-120, military power, the height held: the afterburner at stage %d three "
                     "seconds on, not military power" % s.panel.panel_ab_stage)
    f.height_held("the radar, the AIM-120, military power, the height held", lamp, 20, PULL_UP, since=first)
    # Some 18 s after the start.
    s = f.when("the MiG in the radar's box", lambda s: any(sym == 2 for sym, y, e in s.tracks), within=4000,
               every=25, after=20)
    # Closing at military power from the start; the first keys late, slower, and later still by the
    # radar's first sweep (20 s late: 23.7 s).
    f.figure("the MiG in the radar's box, s after the start", round(s.time, 1), MIG_SHOWS)
    f.must(within(round(s.time), MIG_SHOWS), "the MiG in the radar's box %.1f s after the start, not the manual's "
           "some %d to %d" % ((s.time,) + MIG_SHOWS))
    f.act("SAM, STT", s, "2", "2", step=20,
          shows=("STT on the MiG, its range on the HUD", lambda s: s.radar.radar_mode == STT
                 and tracked(s) == [MIG] and s.range_nm is not None))
    frame(f, "mig")
    # The lock held to four seconds after the fourth AIM-120 (or the MiG down first).
    free = f.keeps("SAM, STT", "STT on the MiG", lambda s: s.table.entity_state[MIG] != 1
                   or s.radar.radar_mode == STT and tracked(s) == [MIG], grace=CHAFF_S)
    # Within a minute of the lock (the later the lock, the sooner).
    m12 = f.when("the HUD's range reads %.1f" % F.FIRE_NM,
                 lambda s: s.range_nm is not None and round(s.range_nm, 1) <= F.FIRE_NM, within=9000)
    n = F.AIM_120S
    for k in range(1, n + 1):
        # The first at the cue; the others by the person's own count, about every five seconds, the
        # lock held.
        before = f.seen if k > 1 else m12
        t = f.act("an AIM-120" if k == 1 else "AIM-120 %d" % k, m12 if k == 1 else f.last + 500, "Return",
                  paced=k == 1, shows=("%d AIM-120s on board, the lock held" % (n - k),
                                       lambda s, k=k: s.on_board(AIM_120_STORE) == n - k and s.radar.radar_mode == STT))
        # On the MiG, steering, or at it jamming (the manual's JAM).
        f.left_on("an AIM-120" if k == 1 else "AIM-120 %d" % k, before, MIG, states=(GUIDED, AT_JAMMER))
        if k == 1:
            went(f, "an AIM-120", f.seen.range_nm, F.FIRE_NM, CLOSING_AIR)
            frame(f, "aim120")
    # Each AIM-120 flies some 25 s: a MiG still flying 30 s after the last has outlived them.
    f.deadline("the MiG-21 down", lambda s: s.table.entity_state[MIG] != 1, f.last + 3000)
    f.look(f.last + 350)  # the lock's last look before the keys that leave it
    free()
    f.act("the ground map, the AGM-65, the weapon video", f.last + 400, "4", "4", "4", "6", "6", "6", paced=False,
          shows=("GM, the AGM-65 named, MAV on the right display",
                 lambda s: s.radar.radar_mode == GM and s.hud.weapon_label == AGM_65_STORE
                 and s.own.mfd_page_right == VIDEO_PAGE and s.video.video_weapon == MAV))
    # Some 5 s later.
    s = f.keep("ships", f.when("the ships on the ground map", ships, within=1500, after=20))
    tracks = [(sym, e) for sym, y, e in s.tracks]
    need({e for _, e in tracks} == {40, 41, 42, 43} and (2, FIRST) in tracks,
         "the ground map shows %s, not the four ships, the leading freighter the target" % tracks)
    ship = s.table.entity_position[FIRST]
    off = f.figure("the ships on the ground map, nm off", round(math.hypot(ship.north - s.pos.north,
                                                                            ship.east - s.pos.east) / NM_FT, 1),
                   F.SHIPS_NM)
    f.must(within(round(off), F.SHIPS_NM), "the leading freighter %.1f nm off as the ships showed: the manual gives "
           "%d to %d" % ((off,) + F.SHIPS_NM))
    t = f.act("FTT on the leading freighter", s, "2",
              shows=("FTT on it, LOCK on the video", lambda s: s.radar.radar_mode == FTT and tracked(s) == [FIRST]
                     and s.video_on and s.video.seeker_locked == 1))
    frame(f, "gm")
    free = f.keeps("FTT on the leading freighter", "FTT on it", lambda s: s.table.entity_state[FIRST] != 1
                   or s.radar.radar_mode == FTT and tracked(s) == [FIRST])
    # Some 10 nm out, at once where locked nearer.
    s = f.keep("in range", f.when("IN RNG on the video", lambda s: s.video_on and s.video.video_weapon == MAV
                                  and s.video.seeker_locked == 1 and s.video.in_range == 1, within=3000, after=20))
    went(f, "FTT on the leading freighter", s.range_nm, IN_RANGE_NM, CLOSING_SEA, "IN RNG")
    mavs = s.on_board(AGM_65_STORE)
    t = f.act("a Maverick", s, "Return", shows=("MAV INF on the video, %d AGM-65s on board" % (mavs - 1),
                                                lambda s: s.video_on and s.video.aircraft_view == 0
                                                and s.on_board(AGM_65_STORE) == mavs - 1))
    went(f, "a Maverick", f.seen.range_nm, s.range_nm, CLOSING_SEA)
    f.left_on("a Maverick", s, FIRST)
    frame(f, "first")
    before = f.seen
    t = f.act("a second Maverick", t + 400, "Return", paced=False,
              shows=("%d AGM-65s on board" % (mavs - 2), lambda s: s.on_board(AGM_65_STORE) == mavs - 2))
    f.left_on("a second Maverick", before, FIRST)
    free()
    frame(f, "mav_inf")
    # The keys that follow a launch come a hand's few seconds after it, as the manual's figures were
    # flown: counted from his own keys, not a cue on the screen.
    f.act("back to the ground map", t + 400, "@", paced=False, shows=("GM", lambda s: s.radar.radar_mode == GM))
    # Some 5 s.
    s = f.when("the ships on the ground map again", ships, within=1500, after=20)
    # One hand's run: 1 and, a second later as the symbol moves, 2. Pressed later, 2 may come as the
    # first freighter sinks, and the map it redraws has no target of interest to lock.
    f.act("the other freighter the target, FTT on it", s, "1", "2", step=100,
          shows=("FTT on the other freighter, its range on the HUD", lambda s: s.radar.radar_mode == FTT
                 and tracked(s) == [SECOND] and s.range_nm is not None))
    # Keys at their cues lock farthest, six seconds late nearest.
    s = f.keep("freighter", f.seen)
    f.figure("the other freighter locked, nm", round(s.range_nm, 1), SECOND_LOCK_NM)
    if not within(round(s.range_nm, 1), SECOND_LOCK_NM):
        raise Failed("the other freighter the target, FTT on it: locked %.1f nm out, not the manual's %g to %g" % (
            (s.range_nm,) + SECOND_LOCK_NM))
    frame(f, "freighter")
    free = f.keeps("the other freighter the target, FTT on it", "FTT on it",
                   lambda s: s.table.entity_state[SECOND] != 1 or s.radar.radar_mode == FTT and tracked(s) == [SECOND])
    t = f.act("a Maverick at it", s, "Return", shows=("%d AGM-65s on board" % (mavs - 3),
                                                      lambda s: s.on_board(AGM_65_STORE) == mavs - 3))
    went(f, "a Maverick at it", f.seen.range_nm, s.range_nm, CLOSING_SEA)
    f.left_on("a Maverick at it", s, SECOND)
    before = f.seen
    f.act("a second at it", t + 400, "Return", paced=False,
          shows=("%d AGM-65s on board" % (mavs - 4), lambda s: s.on_board(AGM_65_STORE) == mavs - 4))
    f.left_on("a second at it", before, SECOND)
    free()
    f.act("home", f.last + 300, "y", "l", paced=False,
          shows=("the HUD's miles to QOR", lambda s: s.hud.steerpoint_data_on == 1 and s.base == "QOR"))
    f.act("5x", f.last + 190, *["q"] * F.COMPRESSED, paced=False,
          shows=("5x", lambda s: s.hud.compression_cue_on == 1 and s.hud.compression_factor == 5))
    # At 5x the miles go by some 0.8 a second.
    s = qor_miles(f, F.BACK_AT_NM, within=9000)
    t = f.act("back to 1x", s, *["Q"] * F.COMPRESSED, step=2, shows=("1x", lambda s: s.hud.compression_cue_on == 0))
    # At 5x a second late is some 0.8 nm (and five seconds of the mission's time).
    keyed_by(f, "1x", s, t)
    f.figure("the HUD's miles as 1x shows, NN/QOR", f.seen.steer, F.ONE_X_NM)
    f.must(within(f.seen.steer, F.ONE_X_NM), "1x at %d/QOR: the manual gives %d to %d" % ((f.seen.steer,) + F.ONE_X_NM))
    frame(f, "home")
    begun = int(os.environ.get("TIDE_GLIDE_AT", GLIDE_NM))
    s = f.keep("glide", miles(f, begun, within=9000 + 800 * (GLIDE_NM - begun)))
    seen_at = {}
    f.watchers.append(lambda s: s.base == "QOR" and s.steer in GLIDE and seen_at.setdefault(s.steer, s.height))
    rpm = GLIDE_RPM - STEP_RPM * f.pace.miscount
    glide = f.act("the glide: ten steps back, the speed brake, the autopilot off", s, *f.pace.miscounted("-", F.GLIDE_STEPS),
                  "b", "a", shows=("the RPM gauge %d, the speed brake out, the A lamp out" % rpm,
                                   lambda s: reads(s, rpm) and s.head.speed_brake_out == 1
                                   and s.panel.autopilot_on == 0))
    f.keep("rpm", f.seen)
    keyed_by(f, "the RPM gauge %d" % rpm, s, glide)
    # Some 60 s after the keys; two steps high some 90, two low some 50. The HUD's speed is the true
    # airspeed here: its 290 is some 265 on the KTS dial, inside the gear's 300. A way down begun late
    # may hold some 300 true: then 12/QOR is the cue (the KTS dial there under 280).
    # Read on the HUD's Mach number, the figure a person reads: .453 is 290 knots true at the cue's
    # height (some 8,200 to 8,850 ft).
    s = f.keep("gear cue", f.when("Mach under .%03d, or %d/QOR" % (F.GEAR_MACH, CHECK_NM), lambda s: s.mach < F.GEAR_MACH or (
        s.base == "QOR" and 0 < s.steer <= CHECK_NM), within={-2: 12500, 0: 8000, 2: 6500}[f.pace.miscount]
        + 1000 * (GLIDE_NM - begun)))
    # That cue shows how far out the glide began: 19 or 20 nm out (two steps high 15 or 16, two low 19
    # to 21), a mile nearer for each six seconds a person is late at the glide's 570 knots.
    least = GEAR_NM[f.pace.miscount] - math.ceil(f.pace.latest() / 6)
    if begun < GLIDE_NM:  # begun late, the HUD's 290 may show only at 12/QOR
        least = min(least - (GLIDE_NM - begun), CHECK_NM)
    if s.steer < least:
        raise Failed("the glide: the HUD's speed read under 290 at %d/QOR, nearer than the manual's %d/QOR for this pace" % (
            s.steer, least))
    if begun == GLIDE_NM and not f.pace.miscount:
        for name, value, span in (("the gear's cue, s after the glide's keys", (s.tick - glide) / 100, F.GEAR_CUE_S),
                                  ("the gear's cue, the HUD's height, ft", s.height, F.GEAR_CUE_FT),
                                  ("the gear's cue, NN/QOR", s.steer, F.GEAR_CUE_NM)):
            f.figure(name, round(value, 1), span)
            f.must(within(round(value), span), "%s %d: the manual gives %d to %d" % ((name, value) + span))
    t = f.act("the gear", s, "g", shows=("the gear down", lambda s: s.panel.gear_down == 1))
    frame(f, "gear")
    # From 15 to 21 nm out at some 230 knots.
    s = f.keep("check", miles(f, CHECK_NM, within=20000))
    if begun == GLIDE_NM and not f.pace.miscount:
        f.figure("the HUD's speed at %d/QOR, the gear down, knots" % CHECK_NM, s.speed, F.GEAR_DOWN_KT)
        f.must(within(s.speed, F.GEAR_DOWN_KT), "the HUD read %d knots at %d/QOR with the gear down: the manual "
               "gives %d to %d" % ((s.speed, CHECK_NM) + F.GEAR_DOWN_KT))
    low, high = AT_CHECK[f.pace.miscount] if begun == GLIDE_NM else (GLIDE[CHECK_NM] + OFF_FT, 10000)
    f.figure("the height at %d/QOR, ft (%s)" % (CHECK_NM, {0: "right", -2: "two short", 2: "two over"}[
        f.pace.miscount] if begun == GLIDE_NM else "begun late"), s.height, (low, high))
    if not within(dial(s.height), (low, high)):
        raise Failed("%d/QOR: the HUD's height %d ft, not the manual's %d to %d for %d presses of -, after '%s'" % (
            CHECK_NM, s.height, low, high, 10 + f.pace.miscount, f.last_action()))
    way = mend(f, s, begun)
    late_gear = (way is None and begun == GLIDE_NM and not f.pace.miscount
                 and within(dial(s.height), LATE_GEAR_READS))
    # Some 170 s from 12/QOR.
    s, touch = wheels_down(f, within=30000)
    f.keep("touchdown", touch)
    short = (QOR_FIELD[0] - touch.pos.north) / NM_FT
    f.figure("the HUD's speed at the touchdown, knots", touch.speed, F.TOUCH_KT)
    f.must(within(touch.speed, F.TOUCH_KT), "the HUD read %d knots at the touchdown: the manual gives %d to %d" % (
        (touch.speed,) + F.TOUCH_KT))
    if begun == GLIDE_NM:
        after = f.figure("the touchdown, s after the glide's keys", round((touch.tick - glide) / 100), F.DOWN_AFTER_GLIDE)
        f.must(within(after, F.DOWN_AFTER_GLIDE), "touched down %d s after the glide's keys: the manual gives %g to %g "
               "minutes" % ((after,) + tuple(x / 60 for x in F.DOWN_AFTER_GLIDE)))
    low, high = rows(TOUCHDOWN[way], way, late_gear, f.kept["check"])
    f.figure("the touchdown, nm short of the field (%s)" % ("mended from %s" % way if way else "no mend"),
             round(short, 2), (low, high))
    if not within(short, (low, high)) or touch.table.entity_velocity[0][0] <= 0:
        raise Failed("the touchdown %.2f nm short of the field, %.0f ft/s north, not the manual's %.1f to %.1f "
                     "rolling north (%s), after '%s'" % (short, touch.table.entity_velocity[0][0], low, high,
                                                         "mended from %s" % way if way else "no mend",
                                                         f.last_action()))
    b, s = brakes_and_end(f, s.tick + brakes_late, F.TO_IDLE, F.STOP_S, shot="touchdown")
    f.figure("stood, s after the wheel brakes", (s.tick - b) / 100, (0, F.STOP_S))
    if not brakes_late:
        minutes = f.figure("the whole flight, minutes to standing", round(s.time / 60, 2), F.FLIGHT_MIN)
        need(within(minutes, F.FLIGHT_MIN), "the jet stood %.1f minutes after the start: the manual gives some %g "
             "to %g" % ((minutes,) + F.FLIGHT_MIN))
    if not brakes_late and way is None:
        short = (QOR_FIELD[0] - s.pos.north) / NM_FT
        stop = rows(STOP, way, late_gear, f.kept["check"])
        f.figure("stood, nm short of the field", round(short, 2), stop)
        if not within(short, stop):
            raise Failed("idle, the wheel brakes: the jet stood %.2f nm short of the field, not the manual's "
                         "%.1f to %.1f" % (short, stop[0], stop[1]))
    return dict(brakes=b, glide=glide, miles=seen_at, way=way)


def check(run, f, got):
    b = got["brakes"]
    problems = f.problems
    need = problems.need
    s = f.kept["touchdown"]
    short = (QOR_FIELD[0] - s.pos.north) / NM_FT
    print("tide: touchdown %.2f nm short of the field (%.2f nm off it, %d/QOR), the HUD's speed %d knots, KTS %d, "
          "%.0f s after the glide's keys, %s" % (short, touchdown(s)[0], s.steer, s.speed, s.panel.panel_ias,
                                                 (s.tick - got["glide"]) / 100,
                                                 "mended from %s" % got["way"] if got["way"] else "no mend"))
    g, c, check_at = f.kept["glide"], f.kept["gear cue"], f.kept["check"]
    print("tide: the glide's keys at %d/QOR, the RPM gauge %d; the gear's cue %.0f s after the keys, at %d ft, %d/QOR, "
          "Mach .%03d; at %d/QOR %d ft; the HUD's height at the even miles %s" % (
              g.steer, f.kept["rpm"].panel.panel_rpm, (c.tick - got["glide"]) / 100, c.height, c.steer, c.mach,
              check_at.steer,
              check_at.height, ", ".join("%d/QOR %d" % kv for kv in sorted(got["miles"].items(), reverse=True))))
    print("tide: IN RNG with the freighter %.1f nm off; the second freighter locked at %.2f nm on the HUD" % (
        f.kept["in range"].hud.target_range_nm, f.kept["freighter"].range_nm))
    s = f.kept["stopped"]
    off, wrong = stood_well(s)
    need(not wrong, "at the end: %s" % wrong)
    print("tide: stood %.2f nm from the field (%.2f short of it), %.1f s after the wheel brakes" % (
        off, (QOR_FIELD[0] - s.pos.north) / NM_FT, (s.tick - b) / 100))
    entry, events, more = mission_end(f.root, b"tide.msn", f, s)
    problems += more

    def mine(model):
        return [(e.target_slot, e.result_code) for e in launches(events, (model,))]
    need((FIRST, 16) in mine(AGM_65) and (SECOND, 16) in mine(AGM_65),
         "the Mavericks (target, result) %s did not sink both freighters (16)" % mine(AGM_65))
    need((MIG, 16) in mine(AIM_120), "no AIM-120 shot the MiG-21 down: %s" % mine(AIM_120))
    need(len(mine(AIM_120)) == 4, "%d AIM-120s fired, not 4: %s" % (len(mine(AIM_120)), mine(AIM_120)))
    need(len(mine(AGM_65)) == 4, "%d AGM-65s fired, not 4: %s" % (len(mine(AGM_65)), mine(AGM_65)))
    for e in launches(events, (AGM_65,)):
        flew = f.figure("a Maverick's flight, s", round(e.time_of_flight, 1), F.MAV_FLIES)
        need(within(round(flew), F.MAV_FLIES), "a Maverick flew %.1f s: the manual gives some %d to %d" % (
            (flew,) + F.MAV_FLIES))
    for e in launches(events, (AIM_120, AGM_65)):
        print("tide: model %d at slot %d from %.1f nm at %.0f s, flew %.0f s, result %d" % (
            e.weapon_model, e.target_slot, e.range / NM_FT, e.launch_time, e.time_of_flight, e.result_code))
    hits = [(e.shooter_slot, e.weapon_model, e.result_code) for e in events
            if e.target_slot == 0 and e.result_code in HIT_CODES]
    need(not hits, "the pilot was hit: %s" % hits)
    return verdict(run, f, problems, ("mig", "aim120", "gm", "first", "mav_inf", "freighter", "home", "gear",
                                      "touchdown", "landed"),
                   "at pace %s the newcomer shot the MiG-21 down, sank both freighters, and landed at Qor alive, "
                   "his jet undamaged")


if __name__ == "__main__":
    sys.exit(main("tide", "TIDE_SHOTS", fly))

#!/usr/bin/env python3
"""The Weasel flown as MANUAL.md tells a newcomer, headless on a
fresh copy of the demo data: the mission picked from the MISSIONS page's
active-duty list and flown at the level a new pilot has (the demo's default,
"Intermediate": the aircraft can be hit, damaged and shot down), some 27,000
ft up, above the SA-6 batteries' reach.
 - Once the cockpit shows: 4 twice selects the AGM-88, r the ground map (GM),
   t and a have the autopilot steer for waypoint 1, beyond the southern
   battery, at military power (\\, then -), the time compressed (q four times)
   until the HUD reads 31 nm (Q four times). Once the battery shows on the
   ground map as the target of interest with the emitter symbol: 2 locks it
   (FTT), Enter fires. @ puts the radar back in GM and w steers for waypoint
   2, beyond the western battery; once that shows the same way: 2, Enter.
 - Then y and l: the autopilot turns for Qor. Once it flies straight (the
   wings level, the heading steady): the throttle at six tenths, the speed
   brake out, the autopilot off and keypad 8 twice; once the HUD's pitch
   ladder reads 15 degrees down, keypad 5; at 3,000 ft on the altimeter the
   autopilot levels off (a); under 270 knots on the HUD the gear down. The
   check in the level flight (the ten steps back two short or over at a pace
   +few or +many): at 8/QOR the HUD's Mach number still .425 or more, two steps back
   (-) and the gear once under 270; the altimeter 200 ft under the level-off
   height, two steps up (=). At 3/QOR the autopilot off and the throttle five
   steps lower, and the jet glides onto the ground before the field; once the HUD's R reads 5, idle and the
   wheel brakes; once the HUD's speed reads 0, Esc and END
   MISSION. The way down is flown once more with idle and the wheel brakes
   40 s after the touchdown.
PACE (the fourth argument) is a person's pace (e2e_drive.Pace); the script
watches the one flight and presses each key at its cue plus the pace.
Each HARM destroys its battery 85 times in 100, both 72 in 100, and the
manual's way has no second try. The game draws its chances from a generator
seeded by the clock as the mission loads (headless, the script's tick): where
a battery still stands a minute and a half after the second shot, the script
flies again with FLY clicked a fifth of a second later (the late-brakes
flight clicks where the flight that won did).
Each action checks the effect the manual promises for it as it shows (the
store the HUD names, GM and FTT on the battery, each HARM leaving guided on the
battery locked, the HARMs left, the steerpoint,
the HUD's 5x and 1x, the A lamp, the speed brake, the RPM gauge, the nose
going down and where it stops, the gear), and each cue is waited for no longer
than the manual allows: a step left out or late fails the run at once, by its
name. The figures, the manual's ranges read to its precision: the HUD's miles
where 1x and the nose going down take effect, and its speed where the gear
does, no farther on from their cues than the pace allows; where the nose
stops after keypad 5; the level-off no higher nor farther out than the
manual's, nor lower than its height for the pace, and held there; the HUD's
height at 1/QOR;
the touchdown from the field's middle, as flown or mended at the gauge. The end: the debriefing's success, the two
AGM-88s fired and both batteries destroyed by them, nothing else fired,
nothing fired at the pilot, no friendly hit, the aircraft kept and undamaged,
the landing made, the pilot alive; the jet standing within some 30 s of the
wheel brakes with the brake lamp lit, within 3 nm of the field's middle (with
the brakes 40 s late too). WEASEL_SHOTS=<folder> keeps
the frames as PNG.
The figures are figures.py's: a check's line held exact on both sides (a
run miscounted two short or two over must read on its own side of it), a
description held to the manual's range as the screen shows it."""
import math
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import (Failed, wheels_down, brakes_and_end, fly_drawn, main, mission_end, pick_mission, qor_miles,
                       stood_well, touchdown, verdict, within_range)
from e2e_files import launches, miles_from, QOR_FIELD
from figures import FIFTEEN_UNDER_MIL_RPM, STEP_RPM, TEN_UNDER_MIL_RPM, Weasel as F, dial, mach, within

GM, FTT, EMITTER_TOI, SOUTH, WEST, AGM_88 = 7, 8, 6, 30, 31, 205
AGM_88_STORE = 4
PULL_UP = (5, 200)  # ft/s2: the autopilot levels a sink as a pull-up between these
# The figures (figures.py): the decisions held to their lines, the descriptions to the manual's
# rounded ranges.
SHOWS_NM, CLOSING, SIX_TENTHS_RPM, NOSE_STOPS, SLOWING = F.SHOWS_NM, F.CLOSING, TEN_UNDER_MIL_RPM, F.NOSE_STOPS, F.SLOWING
GLIDE_RPM, GEAR_M, CHECK_NM, SUNK, TOUCHDOWN, STOOD_NM = (FIFTEEN_UNDER_MIL_RPM, F.GEAR_M, F.CHECK_NM, F.SUNK,
                                                         F.TOUCHDOWN, F.STOOD_NM)


def keyed_by(f, what, cue, first, slack=2, turned=False):
    """The HUD's miles (lower right) where WHAT took effect (f.seen), its cue the look CUE and its first
    key at tick FIRST: a person at this pace keys it within his latest delay, his run of keys takes
    what it takes, and the effect shows within SLACK s; the miles fall at the cue's ground speed
    (times the time compression shown). TURNED: CUE is the first look (half a second apart) to read
    its mile, so the jet was then within that half second of the mile above."""
    factor = cue.hud.compression_factor if cue.hud.compression_cue_on else 1
    seconds = f.pace.latest() + (f.last - first) / 100 + slack + (0.5 if turned else 0)
    least = math.floor(cue.steer + (1 if turned else 0) - cue.ground_speed_kt / 3600 * factor * seconds)
    f.must(f.seen.steer >= least, "%s at %d nm on the HUD: from its cue at %d, each key up to %g s late, at the "
           "nearest %d" % (what, f.seen.steer, cue.steer, f.pace.latest(), least))


def reads(s, rpm):
    """The RPM gauge at RPM: it cuts the fraction, and the engine's speed drifts a little with the
    jet's, so a reading one under or over is the same step (each step moves it 2)."""
    return abs(s.panel.panel_rpm - rpm) <= 1


def shows(battery):  # the battery on the ground map as the emitter target of interest
    return lambda s: s.radar.radar_mode == GM and any(sym == EMITTER_TOI and e == battery for sym, y, e in s.tracks)


def went(f, what, now):
    """The HUD's range NOW (nm) as the HARM went: fired as the battery shows, 20 nm off, a person at
    this pace at most his latest delay and a second later, the range falling CLOSING nm a second."""
    least = SHOWS_NM - (f.pace.latest() + 1) * CLOSING
    if now < least:
        raise Failed("%s: went %.1f nm out, nearer than the %.1f the battery's %d nm and the pace allow" % (
            what, now, least, SHOWS_NM))


def to_qor(s):  # the HUD's "NN/QOR": the ILS steering for the runway (its tag is written only in ILS)
    return s.hud.steerpoint_data_on == 1 and s.base == "QOR"


def miles(f, n, within):
    """N/QOR as a person reads it, a mile at a time."""
    s = qor_miles(f, n, within=within)
    if s.steer < n - 1:
        raise Failed("%d/QOR: the HUD read %d/QOR when it first showed under %d, after '%s'" % (
            n, s.steer, n + 1, f.last_action()))
    return s


def stops(seen):
    """A cue: the pitch ladder no longer falling (the lowest reading kept in SEEN)."""
    def cue(s):
        stopped = "pitch" in seen and s.pitch >= seen["pitch"]
        seen["pitch"] = min(s.pitch, seen.get("pitch", s.pitch))
        return stopped
    return cue


def levelled(seen):
    """A cue: the A lamp lit and the altimeter no longer falling."""
    def cue(s):
        level = s.panel.autopilot_on == 1 and "height" in seen and s.height >= seen["height"]
        seen["height"] = s.height
        return level
    return cue


def weasel(f, fly_tick, brakes_late=0):
    first = pick_mission(f, "Weasel", fly_tick)
    f.act("the AGM-88, GM, the route, military power, 5x", first, "4", "4", "r", "t", "a", "\\", "-",
          *["q"] * F.COMPRESSED, shows=("the AGM-88 named, GM, the steerpoint, the A lamp, military power, 5x",
                                     lambda s: s.hud.weapon_label == AGM_88_STORE and s.radar.radar_mode == GM
                                     and s.hud.steerpoint_data_on == 1 and s.panel.autopilot_on == 1
                                     and s.panel.panel_rpm == 100 and s.panel.panel_ab_stage == 0
                                     and s.hud.compression_cue_on == 1 and s.hud.compression_factor == 5))
    # The afterburner lights a while after its key: read the stage again three seconds on.
    s = f.look(f.last + 300)
    if s.panel.panel_ab_stage != 0:
        raise Failed("the AGM-88, GM, the route, military power, 5x: the afterburner at stage %d three seconds on, "
                     "not military power" % s.panel.panel_ab_stage)
    # From 36 nm, half a mile a second.
    s = f.when("the HUD reads %d nm to waypoint 1" % F.BACK_AT_NM, lambda s: 0 < s.steer <= F.BACK_AT_NM, within=3000)
    t = f.act("back to 1x", s, *["Q"] * F.COMPRESSED, step=2, shows=("1x", lambda s: s.hud.compression_cue_on == 0))
    # At 5x a second late is some half a mile (and five seconds of the mission's time).
    keyed_by(f, "1x", s, t)
    f.shot(f.now + 25, "compressed")
    # Some 55 s later.
    s = f.when("the southern battery on the ground map", shows(SOUTH), within=9000)
    harms = s.on_board(AGM_88_STORE)
    f.act("FTT, a HARM at the southern battery", s, "2", "Return", step=20,
          shows=("FTT on it, %d AGM-88 on board" % (harms - 1), lambda s: s.radar.radar_mode == FTT
                 and [e for sym, y, e in s.tracks] == [SOUTH] and s.on_board(AGM_88_STORE) == harms - 1))
    went(f, "FTT, a HARM at the southern battery", f.seen.range_nm)
    f.left_on("FTT, a HARM at the southern battery", s, SOUTH)
    f.shot(f.now + 25, "first_fired")
    wp = f.seen.hud.steerpoint_number
    f.act("GM, waypoint 2", f.last + 80, "@", "w", step=20,
          shows=("GM, the next steerpoint", lambda s: s.radar.radar_mode == GM and s.hud.steerpoint_number == wp + 1))
    # Some 40 s after w.
    s = f.when("the western battery on the ground map", shows(WEST), within=8000)
    f.act("FTT, a HARM at the western battery", s, "2", "Return", step=20,
          shows=("FTT on it, no AGM-88 on board", lambda s: s.radar.radar_mode == FTT
                 and [e for sym, y, e in s.tracks] == [WEST] and s.on_board(AGM_88_STORE) == harms - 2))
    went(f, "FTT, a HARM at the western battery", f.seen.range_nm)
    f.left_on("FTT, a HARM at the western battery", s, WEST)
    f.shot(f.now + 25, "second_gm")
    # The HARMs fly under a minute: a battery still standing a minute and a half after the second
    # shot has outlived its HARM.
    f.deadline("both batteries destroyed", lambda s: s.table.entity_state[SOUTH] != 1
               and s.table.entity_state[WEST] != 1, f.last + 9000)
    # At once after the second Enter: the hand's two seconds the manual's figures were flown with.
    f.act("home", f.last + 200, "y", "l", shows=("the HUD's miles to QOR", to_qor))
    turn = {"from": f.seen.height, "low": f.seen.height}  # the height the turn for home costs
    f.watchers.append(lambda s: turn.update(low=min(turn["low"], s.height)) if "done" not in turn else None)
    # Some 20 to 25 s after l.
    s = f.when("turned for Qor, flying straight", lambda s: abs(s.hud.ladder_roll_deg) < 0.2
               and 180 < s.hud.hud_heading_deg < 260, within=5000, after=200)
    turn["done"] = True
    f.figure("the turn for home, ft lost", turn["from"] - turn["low"], (0, F.TURN_FT))
    f.must(turn["from"] - turn["low"] <= F.TURN_FT, "the turn for home cost %d ft: the manual gives up to some %d"
           % (turn["from"] - turn["low"], F.TURN_FT))
    pitch = s.pitch
    t = f.act("six tenths, the speed brake, the autopilot off, the nose down", s,
              *f.pace.miscounted("-", F.SIX_TENTHS) + ["b", "a"] + ["Keypad 8"] * F.NOSE_DOWN, step=5,
              shows=("the RPM gauge %d, the speed brake out, the A lamp out, the nose going down" % (
                  SIX_TENTHS_RPM - STEP_RPM * f.pace.miscount),
                  lambda s: reads(s, SIX_TENTHS_RPM - STEP_RPM * f.pace.miscount)
                  and s.head.speed_brake_out == 1 and s.panel.autopilot_on == 0 and s.pitch < pitch - 2))
    # The nose takes some 3 s to go 2 degrees down.
    keyed_by(f, "the nose going down", s, t, slack=4)
    # Some 20 s after keypad 8.
    s = f.when("the pitch ladder's %d below" % F.NOSE_AT, lambda s: s.pitch <= -F.NOSE_AT, within=4000)
    down = f.figure("the pitch ladder's %d below, s after keypad 8" % F.NOSE_AT, round((s.tick - f.last) / 100, 1),
                    F.NOSE_AT_S)
    f.must(within(round(down), F.NOSE_AT_S), "the nose %d degrees down %.1f s after keypad 8: the manual gives %d "
           "to %d" % ((F.NOSE_AT, down) + F.NOSE_AT_S))
    seen = {}
    f.act("the stick centred", s, "Keypad 5", shows=("the nose stopped", stops(seen)), within=1500)
    within_range("the stick centred", -seen["pitch"], NOSE_STOPS, "degrees down where the nose stopped", f, 0)
    f.shot(f.now + 25, "descent")
    # Some 2.5 minutes from 27,000 ft.
    s = f.when("{:,} ft on the altimeter".format(F.LEVEL_CUE_FT), lambda s: s.height <= F.LEVEL_CUE_FT, within=25000)
    cue = s
    f.act("the autopilot levels off", s, "a", shows=("the A lamp, the altimeter steady", levelled({})), within=3000)
    s = f.keep("level", f.seen)
    f.height_held("the autopilot levels off", s, 60, PULL_UP, since=cue)
    level = s.height
    f.figure("the level-off, ft", s.height, F.LEVEL)
    f.figure("the level-off, nm from the field", round(miles_from(QOR_FIELD, s.pos), 2), F.LEVEL_NM)
    if not within(dial(s.height), F.LEVEL) or not within(round(miles_from(QOR_FIELD, s.pos)), F.LEVEL_NM):
        raise Failed("the autopilot levels off: at %d ft %.2f nm from the field, not the manual's %d to %d ft "
                     "%g to %g nm out, after '%s'" % ((s.height, miles_from(QOR_FIELD, s.pos)) + F.LEVEL
                                                      + F.LEVEL_NM + (f.last_action(),)))
    # The check, first half: ten steps back that came two short hold the speed near 285, so the gear's
    # cue never shows; at CHECK_NM/QOR the HUD's speed tells it (a right run's gear is down by then,
    # some 34 to 51 s after a, and it reads 200 to 255 there). From a level-off 17.5 nm out, some 3 min.
    side = {0: "right", -2: "two short", 2: "two over"}[f.pace.miscount]
    at_mile = {}

    def reading(s):  # the Mach number as the HUD first reads CHECK_NM/QOR: the check's margin, measured
        if not at_mile and s.base == "QOR" and 0 < s.steer <= CHECK_NM and s.mach is not None:
            at_mile["mach"] = f.figure("Mach at %d/QOR (%s)" % (CHECK_NM, side), s.mach, F.MACH_AT_CHECK[f.pace.miscount])
            f.must(within(s.mach, F.MACH_AT_CHECK[f.pace.miscount]), "Mach %s at %d/QOR: the manual gives %s to %s "
                   "for the ten pressed %s" % ((mach(s.mach), CHECK_NM) + tuple(
                       mach(m) for m in F.MACH_AT_CHECK[f.pace.miscount]) + (side,)))
    f.watchers.append(reading)
    s = f.keep("check", f.when("Mach under .%03d, or %d/QOR" % (GEAR_M, CHECK_NM), lambda s: s.mach < GEAR_M or (
        s.base == "QOR" and 0 < s.steer <= CHECK_NM), within=21000))
    # The decision, both sides: two short still reads SHORT_M or more at the mile; a right count or two
    # over reads under it there (most have shown the gear's cue before it; a slow hand's right count
    # may still read a little over the gear's .412).
    f.figure("the check: Mach as the gear's cue or %d/QOR shows (%s)" % (CHECK_NM, side), s.mach,
             (F.SHORT_M, 999) if side == "two short" else (0, F.SHORT_M - 1))
    f.must((s.mach >= F.SHORT_M) == (side == "two short"), "the check read Mach .%03d at %d/QOR: the manual's line "
           "is .%03d, and the ten steps back were pressed %s" % (s.mach, s.steer, F.SHORT_M, side))
    if s.mach >= F.SHORT_M:
        t = f.act("the mend: two steps back", s, *["-"] * F.MEND,
                  shows=("the RPM gauge %d" % SIX_TENTHS_RPM, lambda s: reads(s, SIX_TENTHS_RPM)))
        keyed_by(f, "the RPM gauge %d" % SIX_TENTHS_RPM, s, t, turned=True)
    if s.mach >= GEAR_M:
        # Some 10 to 25 s after the mend; at once where a right count read just over it.
        s = f.when("Mach under .%03d" % GEAR_M, lambda s: s.mach < GEAR_M, within=4000)
    gear = f.act("the gear down", s, "g", shows=("the gear down", lambda s: s.panel.gear_down == 1))
    least = s.speed - SLOWING * (f.pace.latest() + (f.last - gear) / 100 + 2)
    f.must(f.seen.speed >= least, "the gear down at %d knots on the HUD: from its cue at %d, a person up to %g s "
           "late lowers it at %d at the least" % (f.seen.speed, s.speed, f.pace.latest(), least))
    # The check, second half: ten that came two over cannot hold the height at the speed they settle
    # to (some 176 knots): the jet sinks some 1,000 ft a minute from the level-off height, to the
    # ground miles short of the field; a right run stands there until 3/QOR.
    s = f.when("3/QOR, or the altimeter %d ft under the level-off" % SUNK, lambda s: (
        s.base == "QOR" and 0 < s.steer <= F.GLIDE_NM) or s.height <= level - SUNK, within=21000)
    f.figure("the check: ft under the level-off by 3/QOR (%s)" % side, level - s.height,
             (SUNK, 99999) if side == "two over" else (-99999, SUNK - 1))
    f.must((s.height <= level - SUNK) == (side == "two over"), "the check: %d ft under the level-off at %d/QOR: the "
           "manual's line is %d, and the ten steps back were pressed %s" % (level - s.height, s.steer, SUNK, side))
    if s.height <= level - SUNK:
        f.keep("sunk", s)
        f.act("the mend: two steps up", s, *["="] * F.MEND,
              shows=("the RPM gauge %d" % SIX_TENTHS_RPM, lambda s: reads(s, SIX_TENTHS_RPM)))
        s = miles(f, F.GLIDE_NM, 21000)
    elif s.steer < 2:
        raise Failed("3/QOR: the HUD read %d/QOR when it first showed under 4, after '%s'" % (s.steer, f.last_action()))
    f.shot(f.now + 25, "three_out")
    glide_ft = {}  # the HUD's height as it first reads each mile of the glide

    def glide_mile(s):
        if s.base == "QOR" and s.steer in F.GLIDE_FT:
            glide_ft.setdefault(s.steer, s.height)
    glide_mile(s)
    f.watchers.append(glide_mile)
    # Every miscount of the ten found at the check and mended: the throttle where the manual's way has it.
    glide = f.act("the glide", s, "a", *["-"] * F.GLIDE_STEPS,
                  shows=("the A lamp out, the RPM gauge %d" % GLIDE_RPM, lambda s: s.panel.autopilot_on == 0
                         and reads(s, GLIDE_RPM)))
    sink = {"most": 0}  # ft a minute on the vertical-speed scale, the steepest from the glide's keys on, in the air
    f.watchers.append(lambda s: not s.on_ground and "down" not in sink and sink.update(
        most=max(sink["most"], -s.hud.vertical_speed_fpm)))
    # The glide: 3/QOR to 1/QOR some 40 s. A glide begun late still reads its level height at 2/QOR, so
    # the check is at 1/QOR.
    s = f.keep("1/QOR", miles(f, 1, 7000))
    if not f.pace.miscount:
        for n, span in sorted(F.GLIDE_FT.items(), reverse=True):
            within_range("the glide: at %d/QOR" % n, glide_ft.get(n, 0), span, "ft", f, None)
    s, touch = wheels_down(f, 6000)
    sink["down"] = True
    f.keep("touchdown", touch)
    steepest = f.figure("the glide's sink, ft a minute at the steepest", sink["most"], F.GLIDE_SINK)
    f.must(within(steepest, F.GLIDE_SINK), "the glide sank %d ft a minute at the steepest (%s): the manual gives %d "
           "to %d" % ((steepest, side) + F.GLIDE_SINK))
    off, toward = touchdown(touch)
    within_range("the touchdown (%s)" % {0: "right", -2: "two short, mended", 2: "two over, mended"}[
        f.pace.miscount], off, TOUCHDOWN[f.pace.miscount], "nm from the field", f, 1)
    if not toward or touch.panel.gear_down != 1:
        raise Failed("the touchdown: gear %d, rolling %s the field" % (
            touch.panel.gear_down, "toward" if toward else "away from"))
    b, s = brakes_and_end(f, s.tick + brakes_late, F.TO_IDLE, F.STOP_S)
    if not brakes_late:
        whole = f.figure("the whole flight, minutes", round(s.time / 60, 2), F.FLIGHT_MIN)
        f.must(within(whole, F.FLIGHT_MIN), "the flight stood at Qor %.1f minutes after the start: the manual gives "
               "%g to %g" % ((whole,) + F.FLIGHT_MIN))
    stop, wrong = stood_well(s)
    f.figure("stood, nm from the field%s" % (", the brakes 40 s late" if brakes_late else ""), round(stop, 2),
             (0, STOOD_NM))
    f.figure("stood, s after the wheel brakes", (s.tick - b) / 100, (0, F.STOP_S))
    if wrong or stop > STOOD_NM:
        raise Failed("idle, the wheel brakes: stood %.2f nm from the field, not within the manual's %.0f (%s)" % (
            stop, STOOD_NM, wrong or "else as it should"))
    return dict(gear=gear, glide=glide, brakes=b, fly_tick=fly_tick)


def fly(run):
    f, got = fly_drawn(run, "fly", weasel, fly_tick=1370)
    fly_tick = got["fly_tick"]
    late = run.flight("late")
    # This flight's brakes already come the manual's latest, 40 s after the touchdown: E2E_LATE's 20 s
    # more would fly a way the manual does not give.
    late.late.discard("idle, the wheel brakes")
    weasel(late, fly_tick, brakes_late=4000)

    problems = f.problems
    problems += late.problems
    need = problems.need
    for g, what in ((f, "the flight"), (late, "the late-brakes flight")):
        s, level = g.kept["stopped"], g.kept["level"]
        print("weasel: %s levelled at %d ft %.2f nm from the field, %d ft at 1/QOR, touched down %.2f nm "
              "from the field, stood %.2f nm from it %.1f s after the touchdown" % (
                  what, level.height, miles_from(QOR_FIELD, level.pos), g.kept["1/QOR"].height,
                  touchdown(g.kept["touchdown"])[0], stood_well(s)[0], (s.tick - g.kept["touchdown"].tick) / 100))
    print("weasel: level flight %.1f s from the gear to 3/QOR" % ((got["glide"] - got["gear"]) / 100))
    c = f.kept["check"]
    print("weasel: the check at %d/QOR, the HUD's speed %d, Mach .%03d; the gear %.1f s after a; %s" % (
        c.steer, c.speed, c.mach, (f.action_tick("the gear down") - f.action_tick("the autopilot levels off")) / 100,
        "sunk to %d ft at %d/QOR" % (f.kept["sunk"].height, f.kept["sunk"].steer) if "sunk" in f.kept
        else "the height held"))
    entry, events, more = mission_end(f.root, b"weasel.msn", f, f.kept["stopped"])
    problems += more
    harms = launches(events, (AGM_88,))
    need(len(harms) == 2, "%d AGM-88s fired, not 2" % len(harms))
    mine = [(e.weapon_model, e.target_slot, e.result_code) for e in events if e.shooter_slot == 0]
    need(len(mine) == 2, "the pilot's launches and releases: %s, not the two AGM-88s" % mine)
    need({e.target_slot for e in harms if e.result_code == 16} == {SOUTH, WEST},
         "the batteries not both destroyed by the AGM-88s: %s" % mine)
    return verdict(run, f, problems, ("compressed", "first_fired", "second_gm", "descent", "three_out", "landed"),
                   "at pace %s the newcomer destroyed both batteries with his two HARMs and landed at Qor alive, his "
                   "jet undamaged")


if __name__ == "__main__":
    sys.exit(main("weasel", "WEASEL_SHOTS", fly))

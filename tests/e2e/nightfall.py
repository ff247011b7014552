#!/usr/bin/env python3
"""The Nightfall flown headless as MANUAL.md tells a newcomer: picked
from the MISSIONS page's active-duty list and flown at the level a new pilot
has (the demo's default, "Intermediate": the aircraft can be hit, damaged and
shot down), from the mission's own start on the valley road east of the
column, heading west at it.
 - Once the cockpit shows: 4 twice (the Mk 20, then the AGM-65), r, @ (GMTI),
   P twice (10 nm), 6 three times (the weapon video), t and a, \\ and -
   (military power: the autopilot's turns then cost the jet little height, and
   every pass stays above the guns' reach).
 - Three passes at the column head-on, each with two Mavericks at one of its
   trucks or tanks: once the filled symbol shows in GMTI with the radar
   display's P, 2 locks it (GMTT), and at IN RNG Enter twice; where it shows
   with no P (a gun), 1 and again about once a second until the P shows, then
   2, and Enter twice at IN RNG, each late by the pace as every other step.
   Then y and l (the first time; l alone after): the autopilot turns away
   for Qor. At 10/QOR, l and @: round for the next pass; before the last, -
   ten times as well (slower, its truck, found late, is still hit from outside
   the Maverick's last moment). Each pass's nearest approach to the guns is
   printed.
 - Home after the third: l with the throttle eight steps further back (-;
   with +few or +many two short or over). The altimeter read as the HUD's
   miles turn to 11 and to 9: a jet that fell less than 600 ft between them
   two steps less (-), one that fell more than 1,300 ft three steps more (=),
   four where it reads under 4,000 ft at 9. At 8/QOR the gear (g); once the
   HUD's R reads 5, idle (- seven times) and the wheel brakes (b);
   once the HUD's speed reads 0, Esc, END MISSION.
PACE (the fourth argument) is a person's pace (e2e_drive.Pace); the script
watches the one flight and presses each key at its cue plus the pace; with
+runs each press of 1 comes half a second (the reading) and 0.2 to 1 s after
the one before.
NIGHTFALL_BRAKES_LATE=SECONDS puts the idle and the wheel brakes that much
later after the touchdown (with 40 the jet must still stop inside the field's
5 nm). NIGHTFALL_GEAR_LATE=SECONDS lowers the gear that much after 8/QOR.
Each action checks the effect the manual promises for it as it shows (the
store the HUD names, GMTI at 10 nm, the weapon video on the right display, the
steerpoint and the A lamp, the 9,800 ft held, military power (the afterburner
out), GMTT and LOCK held to the second Maverick, each Maverick leaving guided on
the vehicle locked, MAV INF and the Mavericks left, the ILS off and on with the HUD's miles to QOR as each turn for
it begins, for the pace, the RPM gauge, the gear), and each cue is waited for no longer
than the manual allows: a step left out or late fails the run at once, by its
name. The figures, the manual's ranges read to its precision: the first
filled symbol 20 to 35 s after the start; the presses of 1 until the P; the
altimeter on the second and third passes; the HUD's range as the Mavericks go
(the P at once, or after presses of 1), and each Maverick's flight; a right
count's height at 11, 9 and 8/QOR, its speed and sink at 11; the fall from
11/QOR to 9/QOR with the eight steps as written; the touchdown short of the
runway as flown (for how late the gear went after 8/QOR) or from the field as
mended, its time after the gear at 8/QOR and the HUD's speed there; the whole
flight's minutes to standing.
The end: the column in GMTI and the first pass's GMTT lock; the debriefing's
success, the pilot alive, the aircraft kept, undamaged and landed; the six
Mavericks fired, each guided to a truck or a tank (none GIMBL or NOTGT), at
least three of them destroyed; no friendly hit, nothing fired at the pilot
(the log, and a gun's burst in any look) and no hit on him, the altimeter
never under the manual's figure while within a mile of the guns; the jet
standing within some 20 s of the wheel brakes, the brake lamp lit and the engine at
idle, within 5 nm of the field. NIGHTFALL_SHOTS=<folder> keeps the frames as PNG.
The figures are figures.py's: a check's line held exact on both sides (a
run miscounted two short or two over must read on its own side of it), a
description held to the manual's range as the screen shows it."""
import math
import os
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import (Failed, wheels_down, brakes_and_end, main, mission_end, pick_mission, qor_miles, stood_well,
                       touchdown, verdict, within_range)
from e2e_files import launches, miles_from, HIT_CODES, NM_FT, QOR_FIELD, QOR_THRESHOLD_36
from figures import IDLE_STOOD_RPM, MIL_RPM, STEP_RPM, TEN_UNDER_MIL_RPM, Nightfall as F, within

GMTI, GMTT, AGM_65 = 9, 10, 204
AGM_65_STORE, VIDEO_PAGE, MAV = 3, 6, 1
COLUMN = range(40, 48)  # the column's slots: trucks, tanks, guns
GUNS = (46, 47)  # the ZSU-23-4s at its tail
GUN_REACH_NM = 1.0  # the guns' reach along the ground (6,100 ft)
VEHICLES = range(40, 46)  # the trucks and tanks: the column without its guns
# The figures (figures.py): the decisions held to their lines, the descriptions to the manual's
# rounded ranges.
OVER_GUNS_FT, IDLE_RPM, START_FT = F.OVER_GUNS_FT, IDLE_STOOD_RPM, F.START_FT
PASSES = 3
START_RPM = MIL_RPM
FLAT_11_9, STEEP_11_9, LOW_AT_9 = F.FLAT_11_9, F.STEEP_11_9, F.LOW_AT_9
LAST_PASS_STEPS, LAST_PASS_RPM, HOME_STEPS, HOME_RPM = F.LAST_PASS_STEPS, TEN_UNDER_MIL_RPM, F.HOME_STEPS, F.HOME_RPM
TURN_MILES, FALL_11_9, LAUNCH, TOUCHDOWN, GEAR_LATE = F.TURN_MILES, F.FALL_11_9, F.LAUNCH, F.TOUCHDOWN, F.GEAR_LATE


def touchdown_range(late, pace):
    """The manual's touchdown short of the runway (nm) and its words for the gear LATE seconds after
    8/QOR, by a person at PACE: at 8/QOR (as late as his pace), 20 to 30 s late, or in between."""
    if late <= pace.latest():
        return TOUCHDOWN[None], "the gear at 8/QOR"
    if late > GEAR_LATE[1] + pace.latest():
        raise Failed("the gear: %.1f s after 8/QOR, later than the manual's some %d (and the pace's %.0f)" % (
            late, GEAR_LATE[1], pace.latest()))
    if late >= GEAR_LATE[0]:
        return TOUCHDOWN["late gear"], "the gear %.0f s late" % late
    return (TOUCHDOWN["late gear"][0], TOUCHDOWN[None][1]), "the gear %.0f s late" % late


def reads(s, rpm):
    """The RPM gauge at RPM: it cuts the fraction, and the engine's speed drifts a little with the
    jet's, so a reading one under or over is the same step (each step moves it 2)."""
    return abs(s.panel.panel_rpm - rpm) <= 1


def filled(s):  # the filled symbol (the target of interest) of the column in GMTI
    return s.radar.radar_mode == GMTI and any(sym in (2, 6) and e in COLUMN for sym, y, e in s.tracks)


def to_qor(s):  # the HUD's "NN/QOR": the ILS steering for the runway (its tag is written only in ILS)
    return s.hud.steerpoint_data_on == 1 and s.base == "QOR"


def turned(s, was):  # degrees the HUD's heading has turned since the look WAS
    return abs((s.hud.hud_heading_deg - was.hud.hud_heading_deg + 180) % 360 - 180)


def column_tracks(s):
    return [(sym, e) for sym, y, e in s.tracks]


def miles(f, n, within, what=None):
    """N/QOR as a person reads it, a mile at a time: a first reading well under N means the jet came
    there on a way other than the manual's."""
    s = qor_miles(f, n, what, within=within)
    if s.steer < n - 1:
        raise Failed("%s: the HUD read %d/QOR when it first showed under %d, after '%s'" % (
            what or "%d/QOR" % n, s.steer, n + 1, f.last_action()))
    return s


def watch_guns(f):
    """Watches the jet's way past the guns in each stage (STAGE[0]: "pass N", its way in, by the
    column and away; "home" after the third): NEAR[stage] is its nearest approach along the ground
    (nm, the altimeter there), LOW[stage] the lowest altimeter within their reach along the ground;
    one under OVER_GUNS_FT is a problem."""
    near, low, stage = {}, {}, ["pass 1"]

    def watch(s):
        me = s.table.entity_position[0]
        d = min(math.hypot(me.north - g.north, me.east - g.east) / NM_FT
                for g in (s.table.entity_position[k] for k in GUNS))
        if stage[0] not in near or d < near[stage[0]][0]:
            near[stage[0]] = (d, s.height)
        if d < GUN_REACH_NM and s.height < low.get(stage[0], 1e9):
            # A decision: the run fails at once, by the last step taken.
            f.must(s.height >= OVER_GUNS_FT, "%s: %.2f nm from the guns at %d ft, under the manual's %d" % (
                stage[0], d, s.height, OVER_GUNS_FT))
            low[stage[0]] = s.height
    f.watchers.append(watch)
    return near, low, stage


def fly(run):
    f = run.flight("fly")
    near, low, stage = watch_guns(f)
    brakes_late = int(os.environ.get("NIGHTFALL_BRAKES_LATE", "0")) * 100
    gear_late = int(os.environ.get("NIGHTFALL_GEAR_LATE", "0")) * 100
    first = pick_mission(f, "Nightfall")
    f.act("the AGM-65, GMTI at 10 nm, the video, the route, military power", first,
          "4", "4", "r", "@", "P", "P", "6", "6", "6", "t", "a", "\\", "-",
          shows=("the AGM-65 named, GMTI at 10 nm, MAV on the right display, the steerpoint, the A lamp, the RPM "
                 "gauge %d" % START_RPM,
                 lambda s: s.hud.weapon_label == AGM_65_STORE and s.radar.radar_mode == GMTI
                 and s.radar.radar_range == 10 and s.own.mfd_page_right == VIDEO_PAGE and s.video.video_weapon == MAV
                 and s.hud.steerpoint_data_on == 1 and s.panel.autopilot_on == 1 and reads(s, START_RPM)))
    # The autopilot holds the height it was given: a jet left to itself sinks, and slows, and every
    # turn after costs it more.
    f.must(round(f.seen.height, -2) == START_FT, "the altimeter %d ft as the autopilot took it, not the manual's %d"
           % (f.seen.height, START_FT))
    f.stage_after("the AGM-65, GMTI at 10 nm, the video, the route, military power", 0)
    presses = []
    for n in range(1, PASSES + 1):
        if n > 1:
            # Some 45 s after the turn for Qor.
            s = miles(f, F.TURN_BACK_NM, 9000, "pass %d: %d/QOR" % (n, F.TURN_BACK_NM))
            stage[0] = "pass %d" % n  # its way in, by the column and away
            # The ILS off, the HUD's miles count to waypoint 1 again (not the 10 or 9 to Qor), or the
            # autopilot is seen turning round for it; before the last, the throttle back.
            slow = n == PASSES
            f.act("pass %d: round for it" % n + (", ten steps back" if slow else ""), s, "l", "@",
                  *["-"] * (LAST_PASS_STEPS if slow else 0), step=30, within=1000,
                  shows=("the steering off Qor, GMTI" + (", the RPM gauge %d" % LAST_PASS_RPM if slow else ""),
                         lambda s, was=s, slow=slow: s.radar.radar_mode == GMTI and (
                             abs(s.steer - was.steer) >= 2 or turned(s, was) > 20)
                         and (not slow or reads(s, LAST_PASS_RPM))))
        # Some 26 s after the start on the first pass, some 40 s after the turn on the others.
        s = f.when("pass %d: the filled symbol" % n, filled, within=5000 if n == 1 else 7000, after=100)
        if n == 1:
            f.keep("gmti", s)
        # Locked on the P: a truck or a tank, never a gun (the Mavericks at a gun leave the column whole).
        locked = ("GMTT on a truck or a tank, LOCK on the video", lambda s: s.radar.radar_mode == GMTT
                  and len(s.tracks) == 1 and s.tracks[0][2] in VEHICLES and s.video_on and s.video.seeker_locked == 1)
        if s.radar.toi_priority == 1:
            presses.append(0)
            f.act("pass %d: GMTT" % n, s, "2", shows=locked)
        else:  # no P: a gun; 1, then once a second or so until the P shows
            # A press need not move the filled symbol where the display shows it (the manual: "it took
            # four to twelve presses"): the P within them is the effect, read after each press.
            f.act("pass %d: the next vehicle" % n, s, "1")
            for k in range(1, 25):
                # A person reads the display after each press, and his hand takes its own time.
                gap = f.pace.read_gap(100, k)
                s = f.look(f.last + gap - 10)
                if s.radar.toi_priority == 1:
                    break
                f.act("pass %d: the next vehicle" % n, f.last + gap, "1", paced=False)
            else:
                raise Failed("pass %d: the next vehicle: no P after 24 presses of 1" % n)
            presses.append(k)
            f.figure("presses of 1 until the P", k, F.PRESSES)
            f.must(within(k, F.PRESSES), "pass %d: the P after %d presses of 1, the manual's %d to %d" % (
                (n, k) + F.PRESSES))
            f.act("pass %d: GMTT" % n, s, "2", shows=locked)
        # The lock held to the second Maverick (or its vehicle destroyed first).
        aim = f.seen.tracks[0][2]
        free = f.keeps("pass %d: GMTT" % n, "GMTT on its vehicle", lambda s, aim=aim: s.table.entity_state[aim] != 1
                       or s.radar.radar_mode == GMTT and [e for sym, y, e in s.tracks] == [aim])
        # Within a second of the lock.
        s = f.when("pass %d: LOCK, IN RNG" % n, lambda s: s.video_on and s.video.seeker_locked == 1
                   and s.video.in_range == 1, within=300, every=25 if presses[-1] else 50)
        if n == 1:
            f.keep("gmtt", s)
        # At IN RNG, late by the pace as every other step: above the guns' reach a late pair costs
        # nothing but range.
        what = "pass %d: two Mavericks" % n
        f.act(what, s, "Return", "Return", step=100,
              shows=("MAV INF on the video, %d AGM-65s on board" % (6 - 2 * n),
                     lambda s: s.video_on and s.video.aircraft_view == 0
                     and s.on_board(AGM_65_STORE) == 6 - 2 * n))
        within_range(what, f.seen.range_nm, LAUNCH[presses[-1] > 0], "nm on the HUD", f, 1)
        f.left_on(what, s, aim, count=2)
        free()
        # "At once" after them: a hand's second after the last Enter, as the manual's figures were flown.
        # The HUD's tag keeps "QOR" off the ILS: its miles jump back to Qor's count, or the autopilot is
        # seen turning for it.
        fired = f.seen
        away = ("the HUD's miles to QOR", lambda s: to_qor(s) and (abs(s.steer - fired.steer) >= 2
                                                                  or turned(s, fired) > 20))
        if n == 1:
            f.act("away for Qor", f.last + 100, "y", "l", step=30, shows=away, within=1000)
        elif n < PASSES:
            f.act("away for Qor", f.last + 100, "l", shows=away, within=1000)
        else:
            rpm = HOME_RPM - STEP_RPM * f.pace.miscount
            stage[0] = "home"
            f.act("home, eight steps back", f.last + 100, "l", *f.pace.miscounted("-", HOME_STEPS), within=1000,
                  shows=("%s, the RPM gauge %d" % (away[0], rpm), lambda s: away[1](s) and reads(s, rpm)))
        # Where the turn begins: the later the keys after the Mavericks, the farther from Qor.
        turn = TURN_MILES
        f.figure("the turn for Qor, NN/QOR", f.seen.steer, turn)
        f.must(turn[0] <= f.seen.steer <= turn[1], "the HUD read %d/QOR as the jet turned for it, not the manual's %d "
               "to %d" % (f.seen.steer, turn[0], turn[1]))
    # The manual's check of the way down, read as a person reads it: the altimeter as the HUD's
    # miles turn to 11, and again at 9. Some 55 s after the turn, and 35 s on.
    s = miles(f, F.CHECK_MILES[0], 9000)
    eleven, rpm = s.height, s.panel.panel_rpm
    s = f.keep("check 9", miles(f, F.CHECK_MILES[1], 6000))
    fell = eleven - s.height
    if not f.pace.miscount:  # the height is the one the passes left; the fall is the eight steps'
        within_range("from 11/QOR to 9/QOR", fell, FALL_11_9, "ft fallen", f, -2)
    # The decision, both sides: eight steps as written fall between the lines, two short (six) less
    # than FLAT, two over (ten) more than STEEP (each run the manual's mend is for must be found by it).
    side = {0: "right", -2: "two short", 2: "two over"}[f.pace.miscount]
    f.figure("the fall from 11/QOR to 9/QOR, ft (%s)" % side, fell, (FLAT_11_9, STEEP_11_9) if side == "right"
             else (-9999, FLAT_11_9 - 1) if side == "two short" else (STEEP_11_9 + 1, 9999))
    f.must(FLAT_11_9 <= fell <= STEEP_11_9 if side == "right" else fell < FLAT_11_9 if side == "two short"
           else fell > STEEP_11_9, "the jet fell %d ft from 11/QOR to 9/QOR: the manual's lines are %d (less: two "
           "steps less) and %d (more: three or four more), and the eight steps were pressed %s" % (
               fell, FLAT_11_9, STEEP_11_9, side))
    way = None
    if fell < FLAT_11_9:
        way, rpm = "-", rpm - STEP_RPM * F.MEND_BACK
        f.act("the jet holds its height: two steps less", s, *["-"] * F.MEND_BACK,
              shows=("the RPM gauge %d" % rpm, lambda s, rpm=rpm: reads(s, rpm)))
    elif fell > STEEP_11_9:
        more = F.MEND_UP if s.height >= LOW_AT_9 else F.MEND_UP_LOW
        way, rpm = "=", rpm + STEP_RPM * more
        f.act("the jet sinks too fast: three or four steps more", s, *["="] * more,
              shows=("the RPM gauge %d" % rpm, lambda s, rpm=rpm: reads(s, rpm)))
    # Some 15 s after 9/QOR.
    s = f.keep("8/QOR", miles(f, F.GEAR_NM, 4000))
    gear = f.act("the gear", s.tick + gear_late, "g", shows=("the gear down", lambda s: s.panel.gear_down == 1))
    short, gear_way = touchdown_range((gear - s.tick) / 100, f.pace)
    # Some 1.8 to 2.4 minutes after the gear.
    s, touch = wheels_down(f, 20000)
    f.keep("touchdown", touch)
    off, toward = touchdown(touch)
    if gear_way == "the gear at 8/QOR":
        after = (touch.tick - gear) / 100
        span = F.DOWN_AFTER_GEAR["mended" if way else None]
        f.figure("the touchdown, s after the gear (%s)" % ("mended" if way else "as flown"), round(after, 1), span)
        f.must(within(round(after), span), "touched down %.0f s after the gear: the manual gives %g to %g minutes" % (
            (after,) + tuple(x / 60 for x in span)))
    if way:
        within_range("the touchdown (mended with %s)" % way, off, TOUCHDOWN[way], "nm from the field", f, 1)
    else:
        within_range("the touchdown (%s)" % gear_way, miles_from(QOR_THRESHOLD_36, touch.pos), short,
                     "nm short of the runway", f, 1)
    if not toward and off >= 0.5:
        raise Failed("the touchdown %.2f nm from the field, not rolling toward it" % off)
    # Idle: seven steps, and once down one more for each = of the mend beyond two.
    b, s = brakes_and_end(f, s.tick + brakes_late, F.TO_IDLE + max(0, more - F.MEND_BACK) if way == "=" else F.TO_IDLE,
                          F.STOP_S)

    problems = f.problems
    need = problems.need
    entry, events, more = mission_end(f.root, b"night.msn", f, s)
    problems += more
    need(not [e for e in events if e.target_slot == 0 and e.result_code in HIT_CODES], "the pilot was hit")
    fired = launches(events, (AGM_65,))
    need(len(fired) == 6, "%d Mavericks fired, not 6" % len(fired))
    mavericks = [(e.target_slot, e.result_code) for e in fired]
    need(all(40 <= t <= 45 and r not in (1, 8) for t, r in mavericks),
         "Mavericks (target, result) not guided to a truck or a tank: %s" % mavericks)
    killed = {t for t, r in mavericks if r == 16 and 40 <= t <= 45}
    need(len(killed) >= 3, "his Mavericks (target, result) %s destroyed only %s of the trucks and tanks" % (
        mavericks, sorted(killed)))
    g = f.kept["gmti"]
    need(g.radar.radar_mode == GMTI and {e for sym, e in column_tracks(g)} <= set(COLUMN),
         "GMTI (9): %s" % column_tracks(g))
    g = f.kept["gmtt"]
    need(g.radar.radar_mode == GMTT and len(g.tracks) == 1 and g.tracks[0][2] in COLUMN,
         "GMTT (10): %s" % column_tracks(g))
    stop, wrong = stood_well(s, IDLE_RPM)
    need(not wrong, "at the end: %s" % wrong)
    f.figure("stood, s after the wheel brakes", (s.tick - b) / 100, (0, F.STOP_S))
    if not brakes_late:
        minutes = f.figure("the whole flight, minutes to standing", round(s.time / 60, 2), F.FLIGHT_MIN)
        need(within(minutes, F.FLIGHT_MIN), "the jet stood %.1f minutes after the start: the manual gives some %g "
             "to %g" % ((minutes,) + F.FLIGHT_MIN))
    for k, e in enumerate(sorted(fired, key=lambda e: e.launch_time)):
        last = k // 2 == PASSES - 1
        span = F.MAV_FLIES[last]
        flew = f.figure("a Maverick's flight, s (%s)" % ("the third pass" if last else "the first two"),
                        round(e.time_of_flight, 1), span)
        need(within(round(flew), span), "a Maverick of pass %d flew %.1f s: the manual gives some %d to %d" % (
            (k // 2 + 1, flew) + span))
    shots = ["%.0f s %.2f nm %d (flew %.1f s)" % (e.launch_time, e.range / NM_FT, e.result_code, e.time_of_flight)
             for e in fired]
    h = f.kept["8/QOR"]
    print("nightfall: Mavericks (time, range, result) %s; 11/QOR at %d ft, 9/QOR %d ft, 8/QOR at %d ft; touched down "
          "%.2f nm from the field (%.2f from the threshold) at %d knots, %.1f s after the gear; stood %.2f nm from the "
          "field (%.2f short) %.1f s after the wheel brakes" % (
              ", ".join(shots), eleven, f.kept["check 9"].height, h.height, off,
              miles_from(QOR_THRESHOLD_36, touch.pos), touch.speed, (touch.tick - gear) / 100, stop, (QOR_FIELD[0] - s.pos.north) / NM_FT, (s.tick - b) / 100))
    print("nightfall: presses of 1 on the passes: %s" % " ".join(map(str, presses)))
    print("nightfall: nearest the guns (nm along the ground, the altimeter there; the lowest within %.0f nm): %s" % (
        GUN_REACH_NM, ", ".join("%s %.2f nm %d ft%s" % (k, d, h, "; %d ft" % low[k] if k in low else "")
                                for k, (d, h) in near.items())))
    return verdict(run, f, problems, ("landed",), "pace %s, the newcomer stopped the column, met the goals and landed "
                   "alive, his jet undamaged")


if __name__ == "__main__":
    sys.exit(main("nightfall", "NIGHTFALL_SHOTS", fly))

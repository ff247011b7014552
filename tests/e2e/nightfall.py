#!/usr/bin/env python3
"""The Nightfall flown headless as MANUAL.md tells a newcomer: picked
from the MISSIONS page's active-duty list and flown at the level a new pilot
has (the demo's default, "Intermediate": the aircraft can be hit, damaged and
shot down), from the mission's own start on the valley road east of the
column, heading west at it.
 - Once the cockpit shows: 4 twice (the Mk 20, then the AGM-65), r, @ (GMTI),
   P twice (10 nm), 6 three times (the weapon video), t and a, \\ and - four
   times (three steps under military power).
 - Three passes at the column head-on, each with two Mavericks at one of its
   trucks or tanks: once the filled symbol shows in GMTI with the radar
   display's P, 2 locks it (GMTT), and at IN RNG Enter twice; where it shows
   with no P (a gun), 1 at once and again about once a second until the P
   shows, then 2 (a cue: late by the pace), and Enter twice as IN RNG shows a
   second later (at once: the hand is on the keys). Then y and l (the first
   time; l alone after): the autopilot turns away for Qor. At 10/QOR, l and
   @: round for the next pass.
 - Home after the third: l with the throttle fifteen steps further back (-;
   with +few or +many two short or over). The altimeter read as the HUD's
   miles turn to 11 and to 9: a jet that fell less than 300 ft between them
   two steps less (-), one that fell more than 1,300 ft three steps more (=),
   four where it reads under 4,000 ft at 9. At 8/QOR the gear (g); once the
   altimeter stops falling, idle (- seven times) and the wheel brakes (b);
   once the HUD's speed reads 0, Esc, END MISSION.
PACE (the fourth argument) is a person's pace (e2e_drive.Pace); the script
watches the one flight and presses each key at its cue plus the pace; with
+runs each press of 1 comes half a second (the reading) and 0.2 to 1 s after
the one before.
NIGHTFALL_BRAKES_LATE=SECONDS puts the idle and the wheel brakes that much
later after the touchdown (with 40 the jet must still stop inside the field's
5 nm). NIGHTFALL_GEAR_LATE=SECONDS lowers the gear that much after 8/QOR.
The checks: the column in GMTI and the first pass's GMTT lock; the debriefing's
success, the pilot alive, the aircraft kept, undamaged and landed; the six
Mavericks fired, each guided to a truck or a tank (none GIMBL or NOTGT), at
least three of them destroyed; no friendly hit, nothing fired at the pilot
(the log, and a gun's burst in any look) and no hit on him; the touchdown on
or short of the field, rolling toward it; the jet standing within some 20 s
of the wheel brakes, the brake lamp lit and the engine at idle, within 5 nm of
the field. NIGHTFALL_SHOTS=<folder> keeps the frames as PNG."""
import os
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import (Failed, altimeter_stops, brakes_and_end, main, mission_end, pick_mission, qor_miles, stood_well,
                       touchdown)
from e2e_files import launches, miles_from, HIT_CODES, NM_FT, QOR_THRESHOLD_36

GMTI, GMTT, AGM_65 = 9, 10, 204
COLUMN = range(40, 48)  # the column's slots: trucks, tanks, guns
IDLE_RPM = 75  # the RPM gauge at idle, at most
PASSES = 3
# The manual's check of the way down: a jet that falls less than FLAT ft from 11/QOR to 9/QOR holds
# its height; one that falls more than STEEP comes down too soon.
FLAT_11_9, STEEP_11_9 = 300, 1300
LOW_AT_9 = 4000  # below it at 9/QOR such a jet wants four steps, not three
HOME_RPM = 64  # the RPM gauge once the fifteen steps back are in


def filled(s):  # the filled symbol (the target of interest) of the column in GMTI
    return s.radar.radar_mode == GMTI and any(sym in (2, 6) and e in COLUMN for sym, y, e in s.tracks)


def column_tracks(s):
    return [(sym, e) for sym, y, e in s.tracks]


def fly(run):
    f = run.flight("fly")
    brakes_late = int(os.environ.get("NIGHTFALL_BRAKES_LATE", "0")) * 100
    gear_late = int(os.environ.get("NIGHTFALL_GEAR_LATE", "0")) * 100
    first = pick_mission(f, "Nightfall")
    f.act("the AGM-65, GMTI at 10 nm, the video, the route, three steps under military power", first,
          "4", "4", "r", "@", "P", "P", "6", "6", "6", "t", "a", "\\", "-", "-", "-", "-")
    presses = []
    for n in range(1, PASSES + 1):
        if n > 1:
            s = qor_miles(f, 10, "pass %d: 10/QOR" % n)
            f.act("pass %d: round for it" % n, s, "l", "@", step=30)
        s = f.when("pass %d: the filled symbol" % n, filled, after=100)
        if n == 1:
            f.keep("gmti", s)
        if s.radar.toi_priority == 1:
            presses.append(0)
            f.act("pass %d: GMTT" % n, s, "2")
        else:  # no P: a gun; 1 at once, then once a second or so until the P shows
            f.act("pass %d: the next vehicle" % n, s, "1")
            for k in range(1, 25):
                # A person reads the display after each press, and his hand takes its own time.
                gap = f.pace.read_gap(100, k)
                s = f.look(f.last + gap - 10)
                if s.radar.toi_priority == 1:
                    break
                f.act("pass %d: the next vehicle" % n, f.last + gap, "1", paced=False)
            else:
                raise Failed("pass %d: no P after 24 presses of 1" % n)
            presses.append(k)
            f.act("pass %d: GMTT" % n, s, "2")
        s = f.when("pass %d: LOCK, IN RNG" % n, lambda s: s.video.seeker_locked == 1 and s.video.in_range == 1,
                   every=25 if presses[-1] else 50)
        if n == 1:
            f.keep("gmtt", s)
        # Where 1 was needed the manual has Enter pressed as IN RNG shows, a second after 2: the
        # hand is on the keys.
        f.act("pass %d: two Mavericks" % n, s, "Return", "Return", step=100, paced=not presses[-1])
        if n == 1:
            f.act("away for Qor", f.last + 100, "y", "l", step=30)
        elif n < PASSES:
            f.act("away for Qor", f.last + 100, "l")
        else:
            f.act("home, fifteen steps back", f.last + 100, "l", *f.pace.miscounted("-", 15))
    # The manual's check of the way down, read as a person reads it: the altimeter as the HUD's
    # miles turn to 11, and again at 9.
    s = qor_miles(f, 11)
    eleven = s.height
    f.need(s.panel.panel_rpm == HOME_RPM - 2 * f.pace.miscount, "the RPM gauge reads %d at 11/QOR, not %d (the "
           "manual's reading, a step 2) for %d presses of -" % (s.panel.panel_rpm, HOME_RPM - 2 * f.pace.miscount,
                                                              15 + f.pace.miscount))
    s = f.keep("check 9", qor_miles(f, 9))
    fell = eleven - s.height
    if fell < FLAT_11_9:
        f.act("the jet holds its height: two steps less", s, "-", "-")
    elif fell > STEEP_11_9:
        more = 3 if s.height >= LOW_AT_9 else 4
        f.act("the jet sinks too fast: three or four steps more", s, *["="] * more)
    s = f.keep("8/QOR", qor_miles(f, 8))
    gear = f.act("the gear", s.tick + gear_late, "g")
    s, touch = altimeter_stops(f)
    f.keep("touchdown", touch)
    b, s = brakes_and_end(f, s.tick + brakes_late, 7)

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
    t = f.kept["touchdown"]
    off, toward = touchdown(t)
    need(off < 4.5 and (toward or off < 0.5), "the touchdown %.2f nm from the field, not rolling toward it" % off)
    stop, wrong = stood_well(s, IDLE_RPM)
    need(not wrong, "at the end: %s" % wrong)
    shots = ["%.0f s %.2f nm %d (flew %.1f s)" % (e.launch_time, e.range / NM_FT, e.result_code, e.time_of_flight)
             for e in fired]
    h = f.kept["8/QOR"]
    print("nightfall: Mavericks (time, range, result) %s; 8/QOR at %d ft; touched down %.2f nm from the field "
          "(%.2f from the threshold) at %d knots, %.1f s after the gear; stood %.2f nm from the field %.1f s after "
          "the wheel brakes" % (", ".join(shots), h.height, off, miles_from(QOR_THRESHOLD_36, t.pos), t.speed,
                                (t.tick - gear) / 100, stop, (s.tick - b) / 100))
    print("nightfall: presses of 1 on the passes: %s" % " ".join(map(str, presses)))
    need(run.shot_taken(f, "landed"), "no landed.bmp")
    if problems:
        raise Failed("; ".join(problems))
    return "pace %s, the newcomer stopped the column, met the goals and landed alive, his jet undamaged" % run.pace_text


if __name__ == "__main__":
    sys.exit(main("nightfall", "NIGHTFALL_SHOTS", fly))

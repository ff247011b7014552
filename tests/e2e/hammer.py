#!/usr/bin/env python3
"""The Hammer flown headless as MANUAL.md tells a newcomer, from the
mission's start to the landing at Qor: picked from the MISSIONS page's
active-duty list and flown at the level a new pilot has (the demo's default,
"Intermediate": the aircraft can be hit, damaged and shot down).
 - The strike, once the cockpit shows: 4 selects the GBU-10, r turns the radar
   on in the ground map (GM), t and a have the autopilot steer for the route's
   first waypoint (the HUD then shows the steerpoint's miles), the farther hall
   of the Dera works, at military power (\\, then -). Once both halls show on
   the ground map (the nearer filled), 2 locks the nearer one (FTT) and hands it
   to the bomb's seeker; 6 three times brings the weapon video to the right
   display. At its IN RNG Enter releases a GBU-10, Enter again two seconds
   later a second, and at once @ steps the radar back to GM; once both halls
   show again 1 makes the farther hall the target and 2 locks it. At its own
   IN RNG two more GBU-10s, and right after the last y and l turn the autopilot
   for Qor, away from the SA-6 battery north of the works.
 - Home, the autopilot on: at 14/QOR idle (- 25 times) and the speed brake out
   (b); below 270 knots on the KTS dial the gear down (g), the speed brake in
   (b) and five steps of throttle (=; with +few or +many two short or over).
   The altimeter read as the HUD's miles turn to 8: under 9,000 ft three steps
   more (=), and no more checks; else at 6 and 5: a jet that fell less than
   1,600 ft between them two steps less (-), more than 2,200 two more (=).
   Once the A lamp goes out (the wheels down), idle (- five times) and the wheel brakes (b); once the HUD's speed
   reads 0, Esc, END MISSION.
PACE (the fourth argument) is a person's pace (e2e_drive.Pace); the script
watches the one flight and presses each key at its cue plus the pace.
HAMMER_BRAKES_LATE=<seconds> puts the idle and the wheel brakes that much later
after the touchdown (the jet must still stop within the 5 nm).
The checks: the steerpoint on the HUD after t; the radar's modes and tracks,
the weapon video and the stores at each lock and after the last bomb; the
touchdown on or short of the field, rolling toward it; the jet standing within
some 20 s of the wheel brakes, the brake lamp lit, within 5 nm of the field;
the SA-6 battery never guiding a missile (every look); the debriefing's
success, both halls destroyed by the pilot's four GBU-10s, no friendly hit,
no SA-6 fired, nothing at the pilot, the pilot alive with his aircraft kept
and undamaged. HAMMER_SHOTS=<folder> keeps the frames as PNG."""
import os
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import TICK_LIMIT, Failed, brakes_and_end, main, mission_end, pick_mission, qor_miles, stood_well, touchdown
from e2e_files import launches, saved, SURFACE_ENTITY_SAVE

GM, FTT, GBU_10, GBU_10_MODEL, SA_6_MODEL = 7, 8, 5, 206, 406
NEARER, FARTHER, SA_6_SITE = 21, 20, 30
# The manual's way down: at 8/QOR a jet below LOW_AT_8 ft settles too steeply; from 6/QOR to 5/QOR
# one that falls less than SHALLOW ft too shallowly, more than STEEP too steeply.
LOW_AT_8, SHALLOW_6_5, STEEP_6_5 = 9000, 1600, 2200
GLIDE_RPM = 59  # the RPM gauge once the five steps of throttle are in


def entities(s):
    return [e for sym, y, e in s.tracks]


def halls(s):  # both halls on the ground map, the nearer filled
    return s.radar.radar_mode == GM and (2, NEARER) in [(sym, e) for sym, y, e in s.tracks] and FARTHER in entities(s)


def in_range(hall):
    return lambda s: (s.video.in_range == 1 and s.video.seeker_locked == 1 and s.radar.radar_mode == FTT
                      and entities(s) == [hall])


def gbu10_left(s):
    return sum(st.station_count for st in s.stores.stations if st.station_kind == GBU_10)


def fly(run):
    f = run.flight("fly")
    need = f.need
    brakes_late = int(os.environ.get("HAMMER_BRAKES_LATE", "0")) * 100
    guided = []
    f.watchers.append(lambda s: guided.append(s.tick) if saved(
        s.data, b"SURFACE_ENTITY_SAVE", SURFACE_ENTITY_SAVE, "hammer", "surface entities").threat_status[
        SA_6_SITE] == 4 else None)
    first = pick_mission(f, "Hammer")
    f.act("the GBU-10, GM, the route, military power", first, "4", "r", "t", "a", "\\", "-")
    s = f.look(f.last + 100)
    need(s.hud.steerpoint_data_on == 1 and s.steer > 0, "a second after t the HUD shows no steerpoint's miles")
    s = f.when("both halls on the ground map", halls, within=TICK_LIMIT)
    f.act("FTT on the nearer, the weapon video", s, "2", "6", "6", "6")
    f.shot(f.last + 100, "locked")
    s = f.look(f.last + 110)
    tracks = [(sym, e) for sym, y, e in s.tracks]
    need(s.radar.radar_mode == FTT and tracks == [(2, NEARER)] and s.video.seeker_locked == 1
         and s.own.mfd_page_right == 6, "the nearer hall's lock: mode %d, tracks %s, seeker lock %d, page %d" % (
             s.radar.radar_mode, tracks, s.video.seeker_locked, s.own.mfd_page_right))
    s = f.when("IN RNG on the nearer hall", in_range(NEARER), after=100, within=TICK_LIMIT)
    f.shot(s.tick + 10, "in_range")
    f.act("a GBU-10", s, "Return")
    f.act("a second", s.tick + 200, "Return")
    f.act("the radar back to GM", f.last + 100, "@")
    s = f.when("both halls on the ground map again", halls, within=TICK_LIMIT)
    f.shot(s.tick + 10, "gm")
    f.act("the farther the target", s, "1")
    f.act("FTT on it", f.last + 100, "2")
    f.shot(f.last + 100, "second")
    s = f.look(f.last + 110)
    tracks = [(sym, e) for sym, y, e in s.tracks]
    need(s.radar.radar_mode == FTT and tracks == [(2, FARTHER)] and gbu10_left(s) == 2,
         "the farther hall's lock: mode %d, tracks %s, %d GBU-10s left" % (s.radar.radar_mode, tracks, gbu10_left(s)))
    s = f.when("IN RNG on the farther hall", in_range(FARTHER), after=100, within=TICK_LIMIT)
    f.shot(s.tick + 10, "in_range2")
    f.act("a GBU-10 on the farther", s, "Return")
    f.act("a second on the farther", s.tick + 200, "Return")
    f.act("home", f.last + 100, "y", "l")
    s = f.look(f.last + 200)
    need(gbu10_left(s) == 0, "on the way home %d GBU-10s still on board" % gbu10_left(s))
    s = qor_miles(f, 14, within=TICK_LIMIT)
    f.shot(s.tick + 10, "qor")
    f.act("idle, the speed brake out", s, *["-"] * 25 + ["b"], step=5)
    s = f.when("under 270 on the KTS dial", lambda s: s.panel.panel_ias < 270, within=TICK_LIMIT)
    gear = f.act("the gear down, the speed brake in, five steps of throttle", s, "g", "b", *f.pace.miscounted("=", 5))
    f.shot(gear + 3000, "settle")
    s = f.look(max(f.last, gear) + 200)
    need(s.panel.gear_down == 1 and s.head.speed_brake_out == 0 and not s.on_ground,
         "two seconds after the gear's keys: gear %d, speed brake %d" % (s.panel.gear_down, s.head.speed_brake_out))
    # The manual's checks of the way down, read as a person reads them: the altimeter as the HUD's
    # miles turn to 8, then to 6 and to 5.
    s = f.keep("check 8", qor_miles(f, 8, within=TICK_LIMIT))
    need(s.panel.panel_rpm == GLIDE_RPM + 2 * f.pace.miscount, "the RPM gauge reads %d at 8/QOR, not %d (the "
         "manual's reading, a step 2) for %d presses of =" % (s.panel.panel_rpm, GLIDE_RPM + 2 * f.pace.miscount,
                                                            5 + f.pace.miscount))
    if s.height < LOW_AT_8:  # mended here, the jet goes on as it is
        f.act("too low at 8/QOR: three steps of throttle", s, "=", "=", "=")
    else:
        s = qor_miles(f, 6, within=TICK_LIMIT)
        six = s.height
        s = f.keep("check 5", qor_miles(f, 5, within=TICK_LIMIT))
        if six - s.height < SHALLOW_6_5:
            f.act("too shallow from 6/QOR to 5/QOR: two steps less", s, "-", "-")
        elif six - s.height > STEEP_6_5:
            f.act("too steep from 6/QOR to 5/QOR: two steps more", s, "=", "=")
    s = f.keep("touchdown", f.when("the A lamp out", lambda s: s.panel.autopilot_on == 0, every=50, within=TICK_LIMIT))
    b, s = brakes_and_end(f, s.tick + brakes_late, 5)

    problems = f.problems
    need = problems.need
    s = f.kept["touchdown"]
    off, toward = touchdown(s)
    need(s.on_ground and s.panel.gear_down == 1 and off < 5 and (off < 1 or toward),
         "the touchdown: on the ground %s, gear %d, %.1f nm from the field, %s it" % (
             s.on_ground, s.panel.gear_down, off, "rolling toward" if toward else "past"))
    s = f.kept["stopped"]
    stop, wrong = stood_well(s)
    need(s.table.entity_state[FARTHER] == 0 and s.table.entity_state[NEARER] == 0,  # destroyed: out of play
         "the halls' states %d %d" % (s.table.entity_state[FARTHER], s.table.entity_state[NEARER]))
    need(not wrong, "at the end: %s" % wrong)
    need(not guided, "the SA-6 battery guided a missile (looks at %s)" % guided[:3])
    print("hammer: touched down %.2f nm from the field, stood %.2f nm from it %.1f s after the wheel brakes" % (
        off, stop, (s.tick - b) / 100))
    entry, events, more = mission_end(f.root, b"hammer.msn", f, s)
    problems += more
    mine = [(e.target_slot, e.result_code) for e in launches(events, (GBU_10_MODEL,))]
    need(sorted(t for t, r in mine) == [FARTHER, FARTHER, NEARER, NEARER] and (NEARER, 16) in mine
         and (FARTHER, 16) in mine, "the GBU-10s' targets and results %s (16: destroyed)" % mine)
    sams = [(round(e.launch_time), e.target_slot, round(e.range)) for e in events if e.shooter_model == SA_6_MODEL]
    need(not sams, "an SA-6 battery fired (time, target, range): %s" % sams)
    for shot in ("locked", "in_range", "gm", "second", "in_range2", "qor", "settle", "landed"):
        need(run.shot_taken(f, shot), "no %s.bmp" % shot)
    if problems:
        raise Failed("; ".join(problems))
    return "at pace %s the newcomer broke both halls of the Dera works, met the goals and landed at Qor" % run.pace_text


if __name__ == "__main__":
    sys.exit(main("hammer", "HAMMER_SHOTS", fly))

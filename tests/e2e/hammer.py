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
   (b); the HUD's Mach number under .490 the gear down (g), the speed brake in
   (b) and five steps of throttle (=; with +few or +many two short or over).
   The check: the HUD's Mach number as the altimeter passes 9,000 ft, read
   this person's own delay later: under .224 three steps more (=), over .237
   three less (-).
   Once the A lamp goes out (the wheels down), idle (- five times, six after
   the three steps up) and the wheel brakes (b); once the HUD's speed reads
   0, Esc, END MISSION.
PACE (the fourth argument) is a person's pace (e2e_drive.Pace); the script
watches the one flight and presses each key at its cue plus the pace.
HAMMER_BRAKES_LATE=<seconds> puts the idle and the wheel brakes that much later
after the touchdown (the jet must still stop within the 5 nm).
The checks, each as it shows, with the manual's figures for the pace flown:
the halls showing some 11.5 nm short of the nearer; the height held at
military power; each GBU-10 released as far out as its IN RNG and this
person's pace allow; the turn for home round the works 2 to 4 nm off and the
SA-6 battery 14 nm off or more; Mach under .490 16 to 22 s after the idle's
cue (27 to 30 with the runs one by one); the height held some 12 s after the
gear; the check's speed on a way down set right. At the end:
the steerpoint on the HUD after t; the radar's modes and tracks,
the weapon video and the stores at each lock and after the last bomb; the
touchdown on or short of the field, rolling toward it; the jet standing within
some 20 s of the wheel brakes, the brake lamp lit, within 5 nm of the field;
the SA-6 battery never guiding a missile (every look); the debriefing's
success, both halls destroyed by the pilot's four GBU-10s, no friendly hit,
no SA-6 fired, nothing at the pilot, the pilot alive with his aircraft kept
and undamaged. HAMMER_SHOTS=<folder> keeps the frames as PNG."""
import math
import os
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import TICK_LIMIT, Failed, brakes_and_end, main, mission_end, pick_mission, qor_miles, stood_well, touchdown
from e2e_files import NM_FT, launches, saved, SURFACE_ENTITY_SAVE

GM, FTT, GBU_10, GBU_10_MODEL, SA_6_MODEL = 7, 8, 5, 206, 406
VIDEO_PAGE = 6  # the right display's weapon video
NEARER, FARTHER, SA_6_SITE = 21, 20, 30
# The manual's check of the way down: the HUD's Mach number (its one speed figure: the speed
# scale's marker reads to some 10 knots) as the altimeter passes CHECK_AT ft, or up to some 15 s
# later (the speed changes a knot in some five seconds). The settle's speed is the throttle's,
# whatever the pace: read 0 to 6 s late, a right count reads .228 to .231 there (146 to 147
# knots), two short .216 to .219, two over .243 to .245 (47 flights at the paces 0 to 6, seed1 to 8,
# wide1 to 10+runs, and with +few and +many). Under SLOW the run came short, over FAST it ran over.
CHECK_AT, SLOW, FAST = 9000, 224, 237
GLIDE_RPM = 59  # the RPM gauge once the five steps of throttle are in
GEAR_MACH = 490  # the gear's cue: the HUD's Mach number under .490, some 270 knots on the KTS dial
HALLS_SHOW = (11.0, 12.0)  # nm to the nearer hall as the halls show on the ground map
RUN_IN = (11550, 12000)  # ft: the height held at military power on the run-in (the manual's 11,600, read to 50; every key 6 s
# late with the runs pressed one by one held 11,599)
ROUND_WORKS = (2.0, 4.6)  # nm: the turn for home passes the works so far off at its nearest (the manual: 2 to 4)
SA_6_CLEAR = 14.0  # nm the SA-6 battery stays off, at least
HOLDS, HELD_TO = 12, 200  # s after the gear's keys the height still held, to so many feet
GEAR_AFTER = (22, 30)  # s from the first - to Mach under .490, at the latest (runs one by one)


def nm_to(s, slot):
    """Nautical miles from the jet to the entity in SLOT."""
    a, b = s.pos, s.table.entity_position[slot]
    return math.hypot(a.north - b.north, a.east - b.east) / NM_FT


def touchdown_nm(pace):
    """The manual's touchdown, nm from the field's middle, for PACE (measured over 102 flights at
    the paces 0 to 6, seed1 to 10 and wide1 to 10, each with and without +runs, +few and +many):
    3.2 to 3.7 with the keys 0 to 6 s late, 1.2 to 2.5 with the idle's presses one by one; the way
    down set two short and mended, 3.2 to 3.8 (1.2 to 2.4); two over and mended, 2.4 to 2.9 (0.7
    to 2.1)."""
    if pace.miscount > 0:
        return (0.7, 2.1) if pace.runs else (2.4, 2.9)
    if pace.runs:
        return (1.2, 2.5) if not pace.miscount else (1.2, 2.4)
    return (3.2, 3.8) if pace.miscount else (3.2, 3.7)


def entities(s):
    return [e for sym, y, e in s.tracks]


def halls(s):  # both halls on the ground map, the nearer filled
    return s.radar.radar_mode == GM and (2, NEARER) in [(sym, e) for sym, y, e in s.tracks] and FARTHER in entities(s)


def in_range(hall):
    # Read off the weapon video on the right display, as the screen shows it.
    return lambda s: (s.own.mfd_page_right == VIDEO_PAGE and s.video.in_range == 1 and s.video.seeker_locked == 1
                      and s.radar.radar_mode == FTT and entities(s) == [hall])


def released(f, hall, cue, k):
    """The Kth GBU-10 (from 0) on HALL gone as the manual times it: at the IN RNG of the look CUE,
    the next two seconds later; so as far from the hall as a person at this pace allows, the jet at
    the IN RNG's ground speed and a tenth more."""
    s = f.seen
    lowest = nm_to(cue, hall) - 1.1 * cue.ground_speed_kt / 3600 * (2 * k + (k + 1) * f.pace.latest() + 2)
    f.log("figure: released %.1f nm from the hall (IN RNG at %.1f, at least %.1f)" % (
        nm_to(s, hall), nm_to(cue, hall), lowest))
    f.must(lowest <= nm_to(s, hall) <= nm_to(cue, hall), "released %.1f nm from the hall: IN RNG at %.1f nm, each "
           "press %g s late, gives %.1f at least" % (nm_to(s, hall), nm_to(cue, hall), f.pace.latest(), lowest))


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
    f.act("the GBU-10, GM, the route, military power", first, "4", "r", "t", "a", "\\", "-",
          shows=("the GBU-10 selected, GM, the A lamp, the steerpoint's miles on the HUD",
                 lambda s: s.stores.current_weapon == GBU_10 and s.radar.radar_mode == GM and s.panel.autopilot_on == 1
                 and s.hud.steerpoint_data_on == 1 and s.steer > 0))
    # Some 5 s later.
    s = f.when("both halls on the ground map", halls, 1500)
    f.log("figure: the halls show at %.1f nm, %d ft" % (nm_to(s, NEARER), s.height))
    f.must(HALLS_SHOW[0] <= nm_to(s, NEARER) <= HALLS_SHOW[1], "the halls showed %.1f nm short of the nearer: the "
           "manual gives some 11.5" % nm_to(s, NEARER))
    f.act("FTT on the nearer, the weapon video", s, "2", "6", "6", "6",
          shows=("FTT on the nearer hall, LOCK on the weapon video on the right display",
                 lambda s: s.radar.radar_mode == FTT and [(sym, e) for sym, y, e in s.tracks] == [(2, NEARER)]
                 and s.video.seeker_locked == 1 and s.own.mfd_page_right == VIDEO_PAGE))
    f.shot(f.last + 100, "locked")
    # 63 to 68 s after the 4.
    s = first_in = f.when("IN RNG on the nearer hall", in_range(NEARER), max(0, first.tick + 7500 - f.now), after=100)
    f.shot(s.tick + 10, "in_range")
    f.log("figure: IN RNG on the nearer at %.1f nm, %d ft" % (nm_to(s, NEARER), s.height))
    f.must(RUN_IN[0] <= s.height <= RUN_IN[1], "at the nearer hall's IN RNG %d ft: the manual gives %d to %d held at "
           "military power" % (s.height, RUN_IN[0], RUN_IN[1]))
    f.act("a GBU-10", s, "Return", shows=("three GBU-10s left", lambda s: gbu10_left(s) == 3))
    released(f, NEARER, s, 0)
    f.act("a second", s.tick + 200, "Return", shows=("two GBU-10s left", lambda s: gbu10_left(s) == 2))
    released(f, NEARER, s, 1)
    f.act("the radar back to GM", f.last + 100, "@", shows=("GM", lambda s: s.radar.radar_mode == GM))
    # The map drawn again some 5 s later.
    s = f.when("both halls on the ground map again", halls, 1500)
    f.shot(s.tick + 10, "gm")
    f.act("the farther the target", s, "1", shows=("the farther hall filled", lambda s: (2, FARTHER) in
                                                   [(sym, e) for sym, y, e in s.tracks]))
    f.act("FTT on it", f.last + 100, "2", shows=("FTT on the farther hall", lambda s: s.radar.radar_mode == FTT and
                                                 [(sym, e) for sym, y, e in s.tracks] == [(2, FARTHER)]))
    f.shot(f.last + 100, "second")
    s = f.look(f.last + 110)
    need(gbu10_left(s) == 2, "at the farther hall's lock %d GBU-10s left" % gbu10_left(s))
    # 47 to 49 s after the first IN RNG.
    s = f.when("IN RNG on the farther hall", in_range(FARTHER), max(0, first_in.tick + 5500 - f.now), after=100)
    f.shot(s.tick + 10, "in_range2")
    f.act("a GBU-10 on the farther", s, "Return", shows=("one GBU-10 left", lambda s: gbu10_left(s) == 1))
    released(f, FARTHER, s, 0)
    f.act("a second on the farther", s.tick + 200, "Return", shows=("no GBU-10 left", lambda s: gbu10_left(s) == 0))
    released(f, FARTHER, s, 1)
    f.act("home", f.last + 100, "y", "l", shows=("NN/QOR on the HUD", lambda s: s.base == "QOR" and s.steer > 0))
    # The turn for home goes round the works ROUND_WORKS off, the SA-6 battery never nearer than
    # SA_6_CLEAR: watched at every look from here, until the jet heads away on the way home.
    nearest = {"works": 99.0, "sa6": 99.0}

    def round_works(s):
        if "home" in nearest:
            return
        works, sa6 = nm_to(s, FARTHER), nm_to(s, SA_6_SITE)
        nearest["works"], nearest["sa6"] = min(nearest["works"], works), min(nearest["sa6"], sa6)
        f.must(works >= ROUND_WORKS[0] and sa6 >= SA_6_CLEAR, "%.1f nm from the works, %.1f from the SA-6 battery: "
               "the manual's turn for home passes %g to %g nm from the works, %g or more from the battery" % (
                   works, sa6, ROUND_WORKS[0], ROUND_WORKS[1], SA_6_CLEAR))
        if works > 10:
            nearest["home"] = True
            f.log("figure: the turn for home %.1f nm from the works, %.1f from the SA-6 at the nearest" % (
                nearest["works"], nearest["sa6"]))
            f.must(nearest["works"] <= ROUND_WORKS[1], "the turn for home came %.1f nm from the works at the nearest: "
                   "the manual gives %g to %g" % (nearest["works"], ROUND_WORKS[0], ROUND_WORKS[1]))
    f.watchers.append(round_works)
    # 2 to 2.5 minutes to the descent.
    s = qor_miles(f, 14, within=18000)
    f.shot(s.tick + 10, "qor")
    f.act("idle, the speed brake out", s, *["-"] * 25 + ["b"], step=5,
          shows=("the RPM gauge down to 50, the speed brake out", lambda s: s.panel.panel_rpm <= 50
                 and s.head.speed_brake_out == 1), within=1000)
    # Some 16 to 22 s after the first -, 27 to 30 with the presses one by one: the first - at the
    # 14/QOR plus this person's delay.
    idle = s
    latest = GEAR_AFTER[f.pace.runs] + f.pace.latest() + 3
    # The HUD's Mach number, the figure a person reads: under .490 is 268 to 271 knots on the KTS dial
    # (a dial figured every 100 knots or more), some 310 knots true on the HUD.
    s = f.when("Mach under .%03d by %d s after the 14/QOR" % (GEAR_MACH, latest), lambda s: s.mach < GEAR_MACH,
               max(0, idle.tick + int(latest * 100) - f.now))
    f.log("figure: Mach under .%03d %.1f s after the 14/QOR, %d knots on the KTS dial" % (
        GEAR_MACH, (s.tick - idle.tick) / 100, s.panel.panel_ias))
    f.must(s.panel.panel_ias < 300, "the gear's cue at %d knots on the KTS dial, over the gear's 300" % s.panel.panel_ias)
    glide = GLIDE_RPM + 2 * f.pace.miscount
    gear = f.act("the gear down, the speed brake in, five steps of throttle", s, "g", "b", *f.pace.miscounted("=", 5),
                 shows=("the GEAR lamp, the speed brake in, the RPM gauge at %d" % glide,
                        lambda s: s.panel.gear_down == 1 and s.head.speed_brake_out == 0 and not s.on_ground
                        and s.panel.panel_rpm == glide))
    f.shot(gear + 3000, "settle")
    # The autopilot holds the height 14 to 28 s more (the later the gear, the shorter) before the
    # jet settles: a gear so late that the jet has slowed past it settles at once.
    held = f.seen.height
    s = f.look(f.last + HOLDS * 100)
    f.log("figure: %d s after the gear %d ft, %d below its height" % (HOLDS, s.height, held - s.height))
    f.must(held - s.height <= HELD_TO, "%d s after the gear %d ft, %d below its height: the manual has the "
           "autopilot hold it 14 s at least" % (HOLDS, s.height, held - s.height))
    # The manual's check of the way down: the HUD's Mach number as the altimeter passes 9,000 ft, read as a
    # person reads it, his own delay after the cue (some 40 s to 2 minutes after the gear).
    s = f.keep("check", f.when("the HUD's height reads %d" % CHECK_AT, lambda s: s.height <= CHECK_AT, 12000))
    s = f.keep("read", f.look(s.tick + f.pace.delay()))
    need(s.panel.panel_rpm == glide, "the RPM gauge reads %d at the check, not %d (the manual's reading, a step 2) "
         "for %d presses of =" % (s.panel.panel_rpm, glide, 5 + f.pace.miscount))
    f.log("figure: the check: %d knots on the HUD at %d ft, %.1f nm out, Mach .%03d" % (s.speed, s.height, s.steer, s.mach))
    f.must(f.pace.miscount or SLOW <= s.mach <= FAST, "the check read Mach .%03d on the HUD at %d ft: the manual "
           "gives .%03d to .%03d for a right count" % (s.mach, s.height, SLOW, FAST))
    slow = s.mach < SLOW
    if slow:
        f.act("the check: slow, three steps of throttle", s, "=", "=", "=", paced=False,
              shows=("the RPM gauge three steps up", lambda s, r=s.panel.panel_rpm: r + 4 <= s.panel.panel_rpm <= r + 6))
    elif s.mach > FAST:
        f.act("the check: fast, three steps back", s, "-", "-", "-", paced=False,
              shows=("the RPM gauge three steps down", lambda s, r=s.panel.panel_rpm: r - 6 <= s.panel.panel_rpm <= r - 4))
    # The touchdown 3.2 to 3.5 minutes after the gear.
    s = f.keep("touchdown", f.when("the A lamp out", lambda s: s.panel.autopilot_on == 0,
                                   max(0, gear + 24000 - f.now), every=50))
    # Idle: five presses, six after the check's three steps up (at idle a press more does nothing).
    b, s = brakes_and_end(f, s.tick + brakes_late, 6 if slow else 5)

    problems = f.problems
    need = problems.need
    s = f.kept["touchdown"]
    off, toward = touchdown(s)
    low, high = touchdown_nm(run.pace)
    # The manual's figures to their last digit: 3.2 takes what rounds to it.
    need(s.on_ground and s.panel.gear_down == 1 and low - 0.05 <= off < high + 0.05 and (off < 1 or toward),
         "the touchdown: on the ground %s, gear %d, %.2f nm from the field (the manual: %.2f to %.2f), %s it" % (
             s.on_ground, s.panel.gear_down, off, low, high, "rolling toward" if toward else "past"))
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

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
the afterburner out after the start's keys; the height held at military
power from them to the first IN RNG; the halls showing some 11.5 nm short of
the nearer; each hall's FTT lock held to its second GBU-10, and each GBU-10
leaving guided on the hall locked; each GBU-10 released as far out as its IN RNG and this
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
and undamaged. HAMMER_SHOTS=<folder> keeps the frames as PNG.
The figures are figures.py's: a check's line held exact on both sides (a
run miscounted two short or two over must read on its own side of it), a
description held to the manual's range as the screen shows it."""
import math
import os
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import TICK_LIMIT, Failed, brakes_and_end, main, mission_end, pick_mission, qor_miles, stood_well, touchdown
from e2e_files import NM_FT, launches, saved, SURFACE_ENTITY_SAVE
from figures import FIVE_OVER_IDLE_RPM, IDLE_RPM, STEP_RPM, Hammer as F, dial, ft, mach, within

GM, FTT, GBU_10, GBU_10_MODEL, SA_6_MODEL = 7, 8, 5, 206, 406
VIDEO_PAGE = 6  # the right display's weapon video
NEARER, FARTHER, SA_6_SITE = 21, 20, 30
# The figures (figures.py): the decisions held to their lines, the descriptions to the manual's
# rounded ranges.
CHECK_AT, SLOW, FAST, GLIDE_RPM, GEAR_MACH = F.CHECK_AT, F.SLOW, F.FAST, FIVE_OVER_IDLE_RPM, F.GEAR_MACH
HALLS_SHOW, RUN_IN, ROUND_WORKS, SA_6_CLEAR = F.HALLS_SHOW, F.RUN_IN, F.ROUND_WORKS, F.SA_6_CLEAR
HOLDS, HELD_TO, GEAR_AFTER = F.HOLDS, F.HELD_TO, F.GEAR_AFTER


def nm_to(s, slot):
    """Nautical miles from the jet to the entity in SLOT."""
    a, b = s.pos, s.table.entity_position[slot]
    return math.hypot(a.north - b.north, a.east - b.east) / NM_FT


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
    the IN RNG's ground speed and a tenth more. And guided: as it went, the radar still in FTT on the
    hall (a bomb let go without the lock falls where it will)."""
    s = f.seen
    f.must(s.radar.radar_mode == FTT and entities(s) == [hall], "the GBU-10 went unguided: the radar's mode %d on "
           "%s, not FTT on the hall" % (s.radar.radar_mode, entities(s)))
    lowest = nm_to(cue, hall) - 1.1 * cue.ground_speed_kt / 3600 * (2 * k + (k + 1) * f.pace.latest() + 2)
    f.log("figure: released %.1f nm from the hall (IN RNG at %.1f, at least %.1f)" % (
        nm_to(s, hall), nm_to(cue, hall), lowest))
    f.must(lowest <= nm_to(s, hall) <= nm_to(cue, hall), "released %.1f nm from the hall: IN RNG at %.1f nm, each "
           "press %g s late, gives %.1f at least" % (nm_to(s, hall), nm_to(cue, hall), f.pace.latest(), lowest))


def in_rng(f, s, hall, name):
    """IN RNG lights as the bomb can glide to the hall: no farther out than the manual's range (a bomb
    let go sooner falls short)."""
    most = F.IN_RNG_NM[name]
    f.figure("IN RNG on the %s hall, nm" % name, round(nm_to(s, hall), 2), (0, most))
    f.must(nm_to(s, hall) <= most, "IN RNG on the %s hall %.1f nm out: the manual's is %g at most" % (
        name, nm_to(s, hall), most))
    # As a person reads the range: whole miles.
    f.must(round(nm_to(s, hall)) == F.IN_RNG_AT[name], "IN RNG on the %s hall %.1f nm out: the manual gives some %d"
           % (name, nm_to(s, hall), F.IN_RNG_AT[name]))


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
    # Military power, the afterburner out once its stage has gone; the height held at it from here
    # to the nearer hall's IN RNG.
    f.stage_after("the GBU-10, GM, the route, military power", 0)
    run_in = f.keeps("the GBU-10, GM, the route, military power", "the ALT dial %s" % ft(RUN_IN),
                     lambda s: within(dial(s.height), RUN_IN))
    # Some 5 s later.
    s = f.when("both halls on the ground map", halls, 1500)
    f.figure("the halls show, nm to the nearer", round(nm_to(s, NEARER), 1), HALLS_SHOW)
    f.must(within(nm_to(s, NEARER), HALLS_SHOW), "the halls showed %.1f nm short of the nearer: the manual gives "
           "%g to %g" % ((nm_to(s, NEARER),) + HALLS_SHOW))
    f.act("FTT on the nearer, the weapon video", s, "2", "6", "6", "6",
          shows=("FTT on the nearer hall, LOCK on the weapon video on the right display",
                 lambda s: s.radar.radar_mode == FTT and [(sym, e) for sym, y, e in s.tracks] == [(2, NEARER)]
                 and s.video.seeker_locked == 1 and s.own.mfd_page_right == VIDEO_PAGE))
    f.shot(f.last + 100, "locked")
    free = f.keeps("FTT on the nearer, the weapon video", "FTT on the nearer hall",
                       lambda s: s.radar.radar_mode == FTT and entities(s) == [NEARER])
    # 60 to 70 s after the 4.
    s = first_in = f.when("IN RNG on the nearer hall", in_range(NEARER), max(0, first.tick + 7500 - f.now), after=100)
    run_in()
    f.shot(s.tick + 10, "in_range")
    f.figure("the height held at military power, ft", s.height, RUN_IN)
    f.must(within(dial(s.height), RUN_IN), "at the nearer hall's IN RNG %d ft: the manual gives %d to %d held at "
           "military power" % (s.height, RUN_IN[0], RUN_IN[1]))
    in_rng(f, s, NEARER, "nearer")
    f.act("a GBU-10", s, "Return", shows=("three GBU-10s left", lambda s: gbu10_left(s) == 3))
    released(f, NEARER, s, 0)
    f.left_on("a GBU-10", s, NEARER)
    first_gone = f.seen
    f.act("a second", s.tick + 200, "Return", shows=("two GBU-10s left", lambda s: gbu10_left(s) == 2))
    released(f, NEARER, s, 1)
    f.left_on("a second", first_gone, NEARER)
    free()
    f.act("the radar back to GM", f.last + 100, "@", shows=("GM", lambda s: s.radar.radar_mode == GM))
    # The map drawn again some 5 s later.
    s = f.when("both halls on the ground map again", halls, 1500)
    f.shot(s.tick + 10, "gm")
    f.act("the farther the target", s, "1", shows=("the farther hall filled", lambda s: (2, FARTHER) in
                                                   [(sym, e) for sym, y, e in s.tracks]))
    f.act("FTT on it", f.last + 100, "2", shows=("FTT on the farther hall", lambda s: s.radar.radar_mode == FTT and
                                                 [(sym, e) for sym, y, e in s.tracks] == [(2, FARTHER)]))
    f.shot(f.last + 100, "second")
    free = f.keeps("FTT on it", "FTT on the farther hall", lambda s: s.radar.radar_mode == FTT
                       and entities(s) == [FARTHER])
    s = f.look(f.last + 110)
    need(gbu10_left(s) == 2, "at the farther hall's lock %d GBU-10s left" % gbu10_left(s))
    # 47 to 49 s after the first IN RNG.
    s = f.when("IN RNG on the farther hall", in_range(FARTHER), max(0, first_in.tick + 5500 - f.now), after=100)
    in_rng(f, s, FARTHER, "farther")
    past = f.figure("IN RNG on the farther hall, nm past the nearer", round(nm_to(s, NEARER), 2),
                    (F.PAST_NEARER - 0.5, F.PAST_NEARER + 0.5))
    f.must(round(past) == F.PAST_NEARER, "the farther hall's IN RNG %.1f nm past the nearer: the manual gives about %d"
           % (past, F.PAST_NEARER))
    f.shot(s.tick + 10, "in_range2")
    f.act("a GBU-10 on the farther", s, "Return", shows=("one GBU-10 left", lambda s: gbu10_left(s) == 1))
    released(f, FARTHER, s, 0)
    f.left_on("a GBU-10 on the farther", s, FARTHER)
    first_gone = f.seen
    f.act("a second on the farther", s.tick + 200, "Return", shows=("no GBU-10 left", lambda s: gbu10_left(s) == 0))
    released(f, FARTHER, s, 1)
    f.left_on("a second on the farther", first_gone, FARTHER)
    free()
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
    s = qor_miles(f, F.IDLE_NM, within=18000)
    f.shot(s.tick + 10, "qor")
    first_idle = f.act("idle, the speed brake out", s, *["-"] * F.IDLE_PRESSES + ["b"], step=5,
          shows=("the RPM gauge down to %d, the speed brake out" % IDLE_RPM, lambda s: s.panel.panel_rpm <= IDLE_RPM
                 and s.head.speed_brake_out == 1), within=1000)
    # Some 16 to 22 s after the first -, 27 to 30 with the presses one by one: the first - at the
    # 14/QOR plus this person's delay.
    idle = s
    latest = GEAR_AFTER[f.pace.runs] + f.pace.latest() + 3
    # The HUD's Mach number, the figure a person reads: under .490 is some 260 to 270 knots on the KTS dial
    # (a dial figured every 100 knots or more), some 300 to 315 knots true on the HUD.
    s = f.when("Mach under .%03d by %d s after the 14/QOR" % (GEAR_MACH, latest), lambda s: s.mach < GEAR_MACH,
               max(0, idle.tick + int(latest * 100) - f.now))
    f.figure("Mach under %s after the 14/QOR, s%s" % (mach(GEAR_MACH), ", runs" if f.pace.runs else ""),
             (s.tick - idle.tick) / 100, (0, latest))
    keyed = f.figure("Mach under %s, s after the first -%s" % (mach(GEAR_MACH), " (runs)" if f.pace.runs else ""),
                     round((s.tick - first_idle) / 100, 1), F.GEAR_KEYED[f.pace.runs])
    f.must(within(round(keyed), F.GEAR_KEYED[f.pace.runs]), "Mach under %s %.1f s after the first -: the manual "
           "gives %d to %d" % ((mach(GEAR_MACH), keyed) + F.GEAR_KEYED[f.pace.runs]))
    f.must(s.panel.panel_ias < 300, "the gear's cue at %d knots on the KTS dial, over the gear's 300" % s.panel.panel_ias)
    glide = GLIDE_RPM + STEP_RPM * f.pace.miscount
    gear = f.act("the gear down, the speed brake in, five steps of throttle", s, "g", "b",
                 *f.pace.miscounted("=", F.GLIDE_STEPS),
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
    # The decision, both sides: a right count reads between the lines, two short under the slow one,
    # two over past the fast one (each run the manual's mend is for must be found by it).
    side = {0: "right", -2: "two short", 2: "two over"}[f.pace.miscount]
    f.figure("the check's Mach number (%s)" % side, s.mach,
             (SLOW, FAST) if side == "right" else (0, SLOW - 1) if side == "two short" else (FAST + 1, 999))
    f.must(SLOW <= s.mach <= FAST if side == "right" else s.mach < SLOW if side == "two short" else s.mach > FAST,
           "the check read Mach %s on the HUD at %d ft: the manual's lines are %s (under it slow) and %s (over it "
           "fast), and the = were pressed %s" % (mach(s.mach), s.height, mach(SLOW), mach(FAST), side))
    slow = s.mach < SLOW
    if slow:
        f.act("the check: slow, three steps of throttle", s, *["="] * F.MEND, paced=False,
              shows=("the RPM gauge three steps up", lambda s, r=s.panel.panel_rpm: r + 4 <= s.panel.panel_rpm <= r + 6))
    elif s.mach > FAST:
        f.act("the check: fast, three steps back", s, *["-"] * F.MEND, paced=False,
              shows=("the RPM gauge three steps down", lambda s, r=s.panel.panel_rpm: r - 6 <= s.panel.panel_rpm <= r - 4))
    # The touchdown 3.1 to 3.6 minutes after the gear.
    s = f.keep("touchdown", f.when("the A lamp out", lambda s: s.panel.autopilot_on == 0,
                                   max(0, gear + 24000 - f.now), every=50))
    # Idle: five presses, six after the check's three steps up (at idle a press more does nothing).
    b, s = brakes_and_end(f, s.tick + brakes_late, F.TO_IDLE + (1 if slow else 0), F.STOP_S)
    if not brakes_late:
        whole = f.figure("the whole flight, minutes", round(s.time / 60, 2), F.FLIGHT_MIN)
        f.must(within(whole, F.FLIGHT_MIN), "the flight stood at Qor %.1f minutes after the start: the manual gives "
               "%g to %g" % ((whole,) + F.FLIGHT_MIN))

    problems = f.problems
    need = problems.need
    s = f.kept["touchdown"]
    off, toward = touchdown(s)
    low, high = F.TOUCHDOWN[run.pace.runs]
    f.figure("the touchdown, nm from the field (%s)" % ("idle pressed by hand" if run.pace.runs else "idle held"),
             round(off, 2), (low, high))
    need(s.on_ground and s.panel.gear_down == 1 and within(off, (low, high)) and (off < 1 or toward),
         "the touchdown: on the ground %s, gear %d, %.2f nm from the field (the manual: %.2f to %.2f), %s it" % (
             s.on_ground, s.panel.gear_down, off, low, high, "rolling toward" if toward else "past"))
    s = f.kept["stopped"]
    stop, wrong = stood_well(s)
    need(s.table.entity_state[FARTHER] == 0 and s.table.entity_state[NEARER] == 0,  # destroyed: out of play
         "the halls' states %d %d" % (s.table.entity_state[FARTHER], s.table.entity_state[NEARER]))
    need(not wrong, "at the end: %s" % wrong)
    f.figure("stood, s after the wheel brakes", (s.tick - b) / 100, (0, F.STOP_S))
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

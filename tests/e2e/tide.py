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
 - The ships: 4 three times (the ground map with no store, the Mk 84, the
   AGM-65) and 6 three times (the weapon video). Once the ground map shows the
   ships, 2 locks the leading freighter (FTT), and at IN RNG two Mavericks go
   at it, 4 s apart; @ steps the radar back to the ground map; once the ships
   show again 1 makes the other freighter the target, 2 locks it and two more
   Mavericks go. Then y and l, and q four times.
 - Home: at 35/QOR Q four times; at 26/QOR the throttle ten steps back, the
   speed brake out and the autopilot off (b, a) (the ten presses two short or
   two over at a pace "+few" or "+many"); once the KTS dial reads 260 the gear
   (g); at 12/QOR the check: the HUD's height against the manual's table, and
   its mend when the jet is more than 1,000 ft off it (above: - once for each
   500 ft; below: a and = four times, the height held until the table's
   height at the miles shown comes down to it, then a and - twice); once the
   altimeter stops falling, idle (- fifteen times more) and the wheel brakes
   (b); once the HUD's speed reads 0, Esc, END MISSION.
PACE (the fourth argument) is a person's pace (e2e_drive.Pace); the script
watches the one flight and presses each key at its cue plus the pace. Each
AIM-120 that hits brings the MiG down 85 times in 100; where it still flies
30 s after the fourth (and comes on to fire), the script flies again with FLY
clicked a fifth of a second later (other draws).
TIDE_BRAKES_LATE=S puts the idle and the wheel brakes S seconds after the
touchdown (the jet must still stop inside the field's 5 nm).
The checks: the ground map's ships, the seeker's lock and IN RNG on the leading
freighter, the other freighter locked; the touchdown short of the field,
rolling north toward it; the jet standing within some 25 s of the wheel
brakes with the brake lamp lit, by the field; the debriefing: the goals met,
the pilot alive with his aircraft kept, undamaged and landed, both freighters
sunk by his Mavericks, the MiG-21 shot down by his AIM-120s, four of each
fired, no friendly hit and nothing shot at him nor hitting him.
TIDE_SHOTS=<folder> keeps the frames as PNG."""
import os
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import (Failed, altimeter_stops, brakes_and_end, fly_drawn, main, mission_end, pick_mission, qor_miles,
                       stood_well, touchdown)
from e2e_files import launches, HIT_CODES, NM_FT, QOR_FIELD

GM, FTT = 7, 8
FIRST, SECOND, MIG = 40, 41, 1
AIM_120, AGM_65 = 201, 204


# The way down's check (the manual, step 9): the HUD's height at each even mile to QOR, the throttle
# taken ten steps back at 26/QOR.
GLIDE = {12: 5400, 10: 4300, 8: 3300, 6: 2400, 4: 1600}
CHECK_NM = 12  # the first check
OFF_FT = 1000  # off the way by more than this: mend


def mend(f, s):
    """The manual's mend at the check S: more than OFF_FT above the table's height, - once for each
    500 ft above; more than OFF_FT below, the autopilot holds the height and four steps of throttle
    hold the speed until the table's height for the miles shown comes down to it, then the autopilot
    off and two steps back."""
    off = s.height - GLIDE[CHECK_NM]
    f.log("the check at %d/QOR: %d ft, %+d ft off the table's" % (CHECK_NM, s.height, off))
    if off > OFF_FT:
        f.act("the mend: the throttle back", s, *["-"] * (off // 500))
    elif off < -OFF_FT:
        f.act("the mend: the height held", s, "a", *["="] * 4)
        h = s.height
        s = f.when("the table's height down to the held one",
                   lambda s: s.base == "QOR" and s.steer in GLIDE and GLIDE[s.steer] <= h)
        f.act("the mend: the glide again", s, "a", "-", "-")


def ships(s):  # the ground map shows the ships
    return s.radar.radar_mode == GM and len(s.tracks) >= 4


def fly(run):
    f, got = fly_drawn(run, "fly", tide)
    return check(run, f, got)


def tide(f, fly_tick):
    need = f.need
    brakes_late = int(os.environ.get("TIDE_BRAKES_LATE", "0")) * 100
    first = pick_mission(f, "Tide", fly_tick)
    f.act("the radar, the AIM-120, military power, the height held", first, "r", "3", "\\", "-", "a")
    s = f.when("the MiG in the radar's box", lambda s: any(sym == 2 for sym, y, e in s.tracks), every=25, after=20)
    f.act("SAM, STT", s, "2", "2", step=20)
    f.shot(f.last + 60, "mig")
    m12 = f.when("the HUD's range reads 12.0", lambda s: s.range_nm is not None and s.range_nm < 12.05)
    t = f.act("an AIM-120", m12, "Return")
    f.shot(t + 50, "aim120")
    for k in (2, 3, 4):
        f.act("AIM-120 %d" % k, m12.tick + 500 * (k - 1), "Return")
    # Each AIM-120 flies some 25 s: a MiG still flying 30 s after the last has outlived them.
    f.deadline("the MiG-21 down", lambda s: s.table.entity_state[MIG] != 1, f.last + 3000)
    f.act("the ground map, the AGM-65, the weapon video", m12.tick + 1900, "4", "4", "4", "6", "6", "6")
    s = f.keep("ships", f.when("the ships on the ground map", ships, after=20))
    tracks = [(sym, e) for sym, y, e in s.tracks]
    need({e for _, e in tracks} == {40, 41, 42, 43} and (2, FIRST) in tracks,
         "the ground map shows %s, not the four ships, the leading freighter the target" % tracks)
    t = f.act("FTT on the leading freighter", s, "2")
    f.shot(t, "gm")
    s = f.keep("in range", f.when("IN RNG", lambda s: s.video.in_range == 1, after=20))
    need(s.radar.radar_mode == FTT and [e for sym, y, e in s.tracks] == [FIRST] and s.video.video_weapon == 1
         and s.video.seeker_locked == 1, "at IN RNG: mode %d, tracks %s, video weapon %d, lock %d" % (
             s.radar.radar_mode, s.tracks, s.video.video_weapon, s.video.seeker_locked))
    inrng = s.tick
    t = f.act("a Maverick", s, "Return")
    f.shot(t, "first")
    t = f.act("a second Maverick", inrng + 500, "Return")
    f.shot(t + 5, "mav_inf")
    f.act("back to the ground map", inrng + 900, "@")
    s = f.when("the ships on the ground map again", ships, after=20)
    again = s.tick
    f.act("the other freighter the target", s, "1")
    f.act("FTT on it", again + 100, "2")
    s = f.keep("freighter", f.look(f.last + 100))
    f.shot(s.tick + 5, "freighter")
    need(s.radar.radar_mode == FTT and [e for sym, y, e in s.tracks] == [SECOND],
         "the other freighter's lock: mode %d, tracks %s" % (s.radar.radar_mode, s.tracks))
    f.act("a Maverick at it", again + 300, "Return")
    f.act("a second at it", again + 700, "Return")
    f.act("home", again + 1000, "y", "l")
    f.act("5x", again + 1200, "q", "q", "q", "q")
    s = qor_miles(f, 35)
    t = f.act("back to 1x", s, "Q", "Q", "Q", "Q", step=2)
    f.shot(t + 100, "home")
    s = qor_miles(f, 26)
    f.keep("glide", s)
    miles = {}
    f.watchers.append(lambda s: s.base == "QOR" and s.steer in GLIDE and miles.setdefault(s.steer, s.height))
    glide = f.act("the glide: ten steps back, the speed brake, the autopilot off", s, *f.pace.miscounted("-", 10),
                  "b", "a")
    f.keep("rpm", f.look(f.last + 200))
    s = f.keep("gear cue", f.when("the KTS dial reads 260", lambda s: s.panel.panel_ias <= 260))
    t = f.act("the gear", s, "g")
    f.shot(t + 100, "gear")
    s = f.keep("check", qor_miles(f, CHECK_NM))
    mend(f, s)
    s, touch = altimeter_stops(f)
    f.keep("touchdown", touch)
    b, s = brakes_and_end(f, s.tick + brakes_late, 15, 25, shot="touchdown")
    return dict(brakes=b, glide=glide, miles=miles)


def check(run, f, got):
    b = got["brakes"]
    problems = f.problems
    need = problems.need
    s = f.kept["touchdown"]
    short = (QOR_FIELD[0] - s.pos.north) / NM_FT
    v = s.table.entity_velocity[0]
    need(short >= 0 and v[0] > 0, "the touchdown %.2f nm short of the field (past it when negative), %.0f ft/s north"
         % (short, v[0]))
    print("tide: touchdown %.2f nm short of the field (%.2f nm off it, %d/QOR), the HUD's speed %d knots, KTS %d, "
          "%.0f s after the glide's keys" % (short, touchdown(s)[0], s.steer, s.speed, s.panel.panel_ias,
                                             (s.tick - got["glide"]) / 100))
    g, c, check_at = f.kept["glide"], f.kept["gear cue"], f.kept["check"]
    print("tide: the glide's keys at %d/QOR, the RPM gauge 2 s after them %d; KTS 260 %.0f s after the keys, "
          "at %d ft, %d/QOR; at %d/QOR %d ft; the HUD's height at the even miles %s" % (
              g.steer, f.kept["rpm"].panel.panel_rpm, (c.tick - got["glide"]) / 100, c.height, c.steer, check_at.steer,
              check_at.height, ", ".join("%d/QOR %d" % kv for kv in sorted(got["miles"].items(), reverse=True))))
    print("tide: IN RNG with the freighter %.1f nm off; the second freighter locked at %.1f nm on the HUD" % (
        f.kept["in range"].hud.target_range_nm, f.kept["freighter"].hud.target_range_nm))
    s = f.kept["stopped"]
    off, wrong = stood_well(s)
    need(not wrong, "at the end: %s" % wrong)
    print("tide: stood %.2f nm from the field, %.1f s after the wheel brakes" % (off, (s.tick - b) / 100))
    entry, events, more = mission_end(f.root, b"tide.msn", f, s)
    problems += more

    def mine(model):
        return [(e.target_slot, e.result_code) for e in launches(events, (model,))]
    need((FIRST, 16) in mine(AGM_65) and (SECOND, 16) in mine(AGM_65),
         "the Mavericks (target, result) %s did not sink both freighters (16)" % mine(AGM_65))
    need((MIG, 16) in mine(AIM_120), "no AIM-120 shot the MiG-21 down: %s" % mine(AIM_120))
    need(len(mine(AIM_120)) == 4, "%d AIM-120s fired, not 4: %s" % (len(mine(AIM_120)), mine(AIM_120)))
    need(len(mine(AGM_65)) == 4, "%d AGM-65s fired, not 4: %s" % (len(mine(AGM_65)), mine(AGM_65)))
    for e in launches(events, (AIM_120, AGM_65)):
        print("tide: model %d at slot %d from %.1f nm at %.0f s, flew %.0f s, result %d" % (
            e.weapon_model, e.target_slot, e.range / NM_FT, e.launch_time, e.time_of_flight, e.result_code))
    hits = [(e.shooter_slot, e.weapon_model, e.result_code) for e in events
            if e.target_slot == 0 and e.result_code in HIT_CODES]
    need(not hits, "the pilot was hit: %s" % hits)
    for shot in ("mig", "aim120", "gm", "first", "mav_inf", "freighter", "home", "gear", "touchdown", "landed"):
        need(run.shot_taken(f, shot), "no %s.bmp" % shot)
    if problems:
        raise Failed("; ".join(problems))
    return "at pace %s the newcomer shot the MiG-21 down, sank both freighters, and landed at Qor alive, his jet " \
           "undamaged" % run.pace_text


if __name__ == "__main__":
    sys.exit(main("tide", "TIDE_SHOTS", fly))

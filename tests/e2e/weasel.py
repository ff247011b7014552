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
   autopilot levels off (a); under 260 knots on the KTS dial the gear down;
   at 3/QOR the autopilot off and the throttle five steps lower (with +few or
   +many two short or over), the RPM gauge read and mended a step at a time
   toward 70 (F3, the instrument view, then F1), and the jet glides onto the
   ground before the field; once the altimeter stops falling, idle and the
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
The checks: the debriefing's success, the two AGM-88s fired and both
batteries destroyed by them, nothing else fired, nothing fired at the pilot,
no friendly hit, the aircraft kept and undamaged, the landing made, the pilot
alive; the touchdown on or short of the field, rolling toward it; the jet
standing within some 30 s of the wheel brakes with the brake lamp lit, inside
the field's 5 nm (with the brakes 40 s late too). WEASEL_SHOTS=<folder> keeps
the frames as PNG."""
import sys

sys.dont_write_bytecode = True  # no compiled copies in the source tree
from e2e_drive import (Failed, altimeter_stops, brakes_and_end, click, fly_drawn, main, mission_end, qor_miles,
                       stood_well, touchdown, ROWS)
from e2e_files import launches

GM, EMITTER_TOI, SOUTH, WEST, AGM_88 = 7, 6, 30, 31, 205
GLIDE_RPM = 70  # the RPM gauge once the glide's five steps are in
# The level flight's check (the manual's table): the HUD's speed, true airspeed, under GEAR_T for
# the gear; at or above SHORT_T at CHECK_NM/QOR, the ten steps back came two short; the altimeter
# SUNK ft under the level-off height, two over.
GEAR_T, SHORT_T, CHECK_NM, SUNK = 270, 275, 8, 200


def shows(battery):  # the battery on the ground map as the emitter target of interest
    return lambda s: s.radar.radar_mode == GM and any(sym == EMITTER_TOI and e == battery for sym, y, e in s.tracks)


def weasel(f, fly_tick, brakes_late=0):
    click(f, 600, 50, 452)  # MISSIONS
    click(f, 650, 135, 400)  # active duty
    click(f, 700, 160, ROWS["Weasel"])
    click(f, 800, 586, 439)
    click(f, fly_tick, 586, 439)  # FLY
    first = f.first_frame(fly_tick + 100)
    f.act("the AGM-88, GM, the route, military power, 5x", first, "4", "4", "r", "t", "a", "\\", "-",
          "q", "q", "q", "q")
    s = f.when("the HUD reads 31 nm to waypoint 1", lambda s: 0 < s.steer <= 31)
    t = f.act("back to 1x", s, "Q", "Q", "Q", "Q", step=2)
    f.shot(t, "compressed")
    s = f.when("the southern battery on the ground map", shows(SOUTH))
    t = f.act("FTT, a HARM at the southern battery", s, "2", "Return", step=20)
    f.shot(t, "first_gm")
    f.shot(f.last + 30, "first_fired")
    f.act("GM, waypoint 2", f.last + 80, "@", "w", step=20)
    s = f.when("the western battery on the ground map", shows(WEST))
    t = f.act("FTT, a HARM at the western battery", s, "2", "Return", step=20)
    f.shot(t, "second_gm")
    # The HARMs fly under a minute: a battery still standing a minute and a half after the second
    # shot has outlived its HARM.
    f.deadline("both batteries destroyed", lambda s: s.table.entity_state[SOUTH] != 1
               and s.table.entity_state[WEST] != 1, f.last + 9000)
    f.act("home", f.last + 200, "y", "l")
    s = f.when("turned for Qor, flying straight", lambda s: abs(s.hud.ladder_roll_deg) < 0.2
               and 180 < s.hud.hud_heading_deg < 260, after=200)
    f.act("six tenths, the speed brake, the autopilot off, the nose down", s,
          *f.pace.miscounted("-", 10) + ["b", "a", "Keypad 8", "Keypad 8"], step=5)
    s = f.when("the pitch ladder's 15 below", lambda s: s.pitch <= -15)
    t = f.act("the stick centred", s, "Keypad 5")
    f.shot(t + 40, "descent")
    s = f.when("3,000 ft on the altimeter", lambda s: s.height <= 3000)
    f.act("the autopilot levels off", s, "a")
    s = f.keep("level", f.when("the altimeter standing", lambda s: s.height < 3000
                               and s.hud.vertical_speed_fpm > -300))
    level = s.height
    # The check, first half: a run of ten that came two short holds the speed near 285, so the gear's
    # cue never shows; at CHECK_NM/QOR the HUD's speed tells it (a right run reads under 260 there).
    s = f.when("the HUD's speed under %d, or %d/QOR with it at %d or more" % (GEAR_T, CHECK_NM, SHORT_T),
               lambda s: s.speed < GEAR_T or (s.base == "QOR" and s.steer <= CHECK_NM and s.speed >= SHORT_T))
    f.keep("check", s)
    if s.speed >= GEAR_T:
        f.act("the mend: two steps back", s, "-", "-")
        s = f.when("the HUD's speed under %d" % GEAR_T, lambda s: s.speed < GEAR_T or 0 < s.steer <= 3)
        f.need(s.speed < GEAR_T, "the HUD's speed %d at 3/QOR, mended or not: the gear's cue never showed" % s.speed)
    gear = f.act("the gear down", s, "g")
    f.need(f.look(f.last + 200).panel.gear_down == 1, "the gear not down 2 s after g")
    # The check, second half: a run that came two over cannot hold the height at the speed it
    # settles to (some 176 knots) and sinks some 1,000 ft a minute from the level-off height, to the
    # ground miles short of the field; a right run stands there until 3/QOR.
    s = f.when("3/QOR, or the altimeter %d ft under the level-off" % SUNK,
               lambda s: s.base == "QOR" and 0 < s.steer <= 3 or s.height <= level - SUNK)
    if s.height <= level - SUNK:
        f.keep("sunk", s)
        f.act("the mend: two steps up", s, "=", "=")
        s = qor_miles(f, 3)
    f.shot(s.tick, "three_out")
    miles = f.kept["miles"] = {3: s.height}
    glide = f.act("the glide", s, "a", "-", "-", "-", "-", "-")
    f.watchers.append(lambda s: s.base == "QOR" and 0 < s.steer <= 3 and miles.setdefault(s.steer, s.height))
    s = f.keep("glide", f.look(f.last + 200))
    # Every miscount of the ten found at the check and mended: the throttle where the manual's way has it.
    f.need(s.panel.panel_rpm == GLIDE_RPM, "the RPM gauge reads %d in the glide, not %d: the ten steps back "
           "%+d, %s" % (s.panel.panel_rpm, GLIDE_RPM, f.pace.miscount,
                        "mended at the check" if "sunk" in f.kept or f.kept["check"].speed >= GEAR_T else "no mend"))
    s, touch = altimeter_stops(f)
    f.keep("touchdown", touch)
    b, s = brakes_and_end(f, s.tick + brakes_late, 10, 30)
    return dict(gear=gear, glide=glide, brakes=b, fly_tick=fly_tick, levels=f.action_tick("the autopilot levels off"))


def fly(run):
    f, got = fly_drawn(run, "fly", weasel, fly_tick=1370)
    fly_tick = got["fly_tick"]
    late = run.flight("late")
    weasel(late, fly_tick, brakes_late=4000)

    problems = f.problems
    problems += late.problems
    need = problems.need
    for g, what in ((f, "the flight"), (late, "the late-brakes flight")):
        s = g.kept["touchdown"]
        off, toward = touchdown(s)
        need(s.panel.gear_down == 1 and off < 5.0 and (off < 0.85 or toward),
             "%s's touchdown: gear %d, %.2f nm from the field, rolling %s it" % (
                 what, s.panel.gear_down, off, "toward" if toward else "away from"))
        s = g.kept["stopped"]
        stop, wrong = stood_well(s)
        need(not wrong, "%s at the end: %s" % (what, wrong))
        print("weasel: %s touched down %.2f nm from the field, stood %.2f nm from it %.1f s after the touchdown" % (
            what, off, stop, (s.tick - g.kept["touchdown"].tick) / 100))
    lv, c = f.kept["level"], f.kept["check"]
    print("weasel: level at %d ft, %d/QOR; the check at %d/QOR, the HUD's speed %d; the gear %.1f s after a; %s; "
          "level flight %.1f s from the gear to 3/QOR" % (
              lv.height, lv.steer, c.steer, c.speed, (got["gear"] - got["levels"]) / 100,
              "sunk to %d ft at %d/QOR" % (f.kept["sunk"].height, f.kept["sunk"].steer) if "sunk" in f.kept
              else "the height held", (got["glide"] - got["gear"]) / 100))
    print("weasel: the glide's heights %s" % ", ".join("%d/QOR %d ft" % kv for kv in sorted(f.kept["miles"].items(),
                                                                                             reverse=True)))
    entry, events, more = mission_end(f.root, b"weasel.msn", f, f.kept["stopped"])
    problems += more
    harms = launches(events, (AGM_88,))
    need(len(harms) == 2, "%d AGM-88s fired, not 2" % len(harms))
    mine = [(e.weapon_model, e.target_slot, e.result_code) for e in events if e.shooter_slot == 0]
    need(len(mine) == 2, "the pilot's launches and releases: %s, not the two AGM-88s" % mine)
    need({e.target_slot for e in harms if e.result_code == 16} == {SOUTH, WEST},
         "the batteries not both destroyed by the AGM-88s: %s" % mine)
    for shot in ("compressed", "first_gm", "first_fired", "second_gm", "descent", "three_out", "landed"):
        need(run.shot_taken(f, shot), "no %s.bmp" % shot)
    if problems:
        raise Failed("; ".join(problems))
    return "at pace %s the newcomer destroyed both batteries with his two HARMs and landed at Qor alive, his " \
           "jet undamaged" % run.pace_text


if __name__ == "__main__":
    sys.exit(main("weasel", "WEASEL_SHOTS", fly))

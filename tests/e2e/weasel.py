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
          *["-"] * 10 + ["b", "a", "Keypad 8", "Keypad 8"], step=5)
    s = f.when("the pitch ladder's 15 below", lambda s: s.pitch <= -15)
    t = f.act("the stick centred", s, "Keypad 5")
    f.shot(t + 40, "descent")
    s = f.when("3,000 ft on the altimeter", lambda s: s.height <= 3000)
    f.act("the autopilot levels off", s, "a")
    s = f.when("under 260 on the KTS dial", lambda s: s.panel.panel_ias < 260)
    gear = f.act("the gear down", s, "g")
    s = qor_miles(f, 3)
    f.shot(s.tick, "three_out")
    glide = f.act("the glide", s, "a", *f.pace.miscounted("-", 5))
    # The manual's check: the RPM gauge (the instrument view's) at 70 once the five are in; a step
    # moves it 2, so a person presses one at a time toward 70 and reads it again.
    f.act("the instrument view", f.last, "F3", paced=False)
    for n in range(5):
        s = f.look(f.last + 150)
        if n == 0:
            f.need(s.panel.panel_rpm == GLIDE_RPM - 2 * f.pace.miscount, "the RPM gauge reads %d, not %d (the "
                   "manual's reading, a step 2) for %d presses of -" % (
                       s.panel.panel_rpm, GLIDE_RPM - 2 * f.pace.miscount, 5 + f.pace.miscount))
        if abs(s.panel.panel_rpm - GLIDE_RPM) < 2 or n == 4:
            break
        f.act("the RPM gauge off its mark: a step toward it", s, "-" if s.panel.panel_rpm > GLIDE_RPM else "=")
    f.need(abs(s.panel.panel_rpm - GLIDE_RPM) < 2, "the RPM gauge reads %d once mended, not %d (the manual's "
           "glide)" % (s.panel.panel_rpm, GLIDE_RPM))
    f.keep("glide", s)
    f.act("the cockpit", s, "F1", paced=False)
    s, touch = altimeter_stops(f)
    f.keep("touchdown", touch)
    b, s = brakes_and_end(f, s.tick + brakes_late, 10, 30)
    return dict(gear=gear, glide=glide, brakes=b, fly_tick=fly_tick)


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
    print("weasel: level flight %.1f s from the gear to 3/QOR" % ((got["glide"] - got["gear"]) / 100))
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

#!/usr/bin/env python3
"""A step of the manual's way left out of a mission's flight must fail the
mission's script, by the check written for it: mutants.py NAME GAME DATA
BMP2PNG flies the mission of the case NAME at pace 0 (or the case's own) with
its step left out (E2E_DROP) and passes when the script fails saying so."""
import os
import subprocess
import sys

# name: (script, the step left out, what the script must say)
CASES = {
    # At idle the jet stops inside the 5 nm anyway: only the wheel brakes stop it within some 20 s.
    "homeguard_brakes": ("homeguard", "idle, the wheel brakes/b", "the HUD's speed reads 0: not seen within"),
    "tide_brakes": ("tide", "idle, the wheel brakes/b", "the HUD's speed reads 0: not seen within"),
    "nightfall_brakes": ("nightfall", "idle, the wheel brakes/b", "the HUD's speed reads 0: not seen within"),
    "nightfall_idle": ("nightfall", "idle, the wheel brakes/-", "the HUD's speed reads 0: not seen within"),
    # Without the five steps of throttle, or with the speed brake left out, the touchdown comes
    # farther out than the manual says for the level-off flown.
    "homeguard_throttle": ("homeguard", "the gear down, the speed brake in, five steps of throttle/=",
                           "from the field, not some"),
    "homeguard_speed_brake": ("homeguard", "the gear down, the speed brake in, five steps of throttle/b",
                              "speed brake 1"),
    # Without t the flight goes as well (the autopilot holds the heading at the works): the HUD
    # shows no steerpoint.
    "hammer_steering": ("hammer", "the GBU-10, GM, the route, military power/t", "no steerpoint's miles"),
    # The way down's run of keys miscounted (a pace's +few, +many) and its mend left out: the
    # manual's check is what brings the jet down by the field.
    "tide_mend_many": ("tide", "the mend: the height held", "CAPTURED", "0+many"),
    "tide_mend_few": ("tide", "the mend: the throttle back", "before the altimeter stops falling", "0+few"),
    "homeguard_mend_many": ("homeguard", "the mend: two steps back", "nm past the field", "6+runs+many"),
    "hammer_mend_few": ("hammer", "too low at 8/QOR: three steps of throttle", "the aircraft was lost", "0+few"),
    "nightfall_mend_many": ("nightfall", "the jet sinks too fast: three or four steps more", "nm from the field, not rolling toward it",
                            "0+many"),
    # A Weasel glide miscounted lands short of the field anyway: the gauge, read again, is the check.
    "weasel_mend_few": ("weasel", "the RPM gauge off its mark: a step toward it", "once mended", "0+few"),
}

name, game, data, bmp2png = sys.argv[1:5]
script, drop, said, *pace = CASES[name]
here = os.path.dirname(os.path.abspath(__file__))
env = dict(os.environ, E2E_DROP=drop, E2E_QUIET="1")
pace = pace[0] if pace else "0"
run = subprocess.run([sys.executable, "-B", os.path.join(here, script + ".py"), game, data, bmp2png, pace], env=env,
                     capture_output=True, text=True)
out = run.stdout + run.stderr
print(out.strip().splitlines()[-1] if out.strip() else "(nothing said)")
if run.returncode != 1 or said not in out:
    sys.exit("mutants: %s with %r left out ended %d without %r" % (script, drop, run.returncode, said))
print("mutants: %s with %r left out fails: %r" % (script, drop, said))

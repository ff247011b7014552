#!/usr/bin/env bash
# A keyboard take-off at a slow pilot's pace, headless on a fresh copy of the
# demo data: the roster's first pilot, made a captain, flies Homeguard with the
# keyboard (the demo's default stick). On runway 36 of Qor air base he starts
# the engine (9), lights full afterburner (\ three times) and keeps the wheels
# on the runway well past the rotation speed, beyond the runway's middle; then
# he pulls the stick back (keypad 2, five times), centres it (keypad 5) once the
# nose is up and raises the gear.
# All the way down the runway the view ahead shows the sky above the horizon:
# nothing stands on the runway for the jet to roll through (the air base's
# reference point lies on the runway's middle, and no object may be placed
# there). A save past the middle shows the jet still on the ground there; a
# save after the pull shows it climbing.
# The flight is open-loop in virtual time and repeats to the byte; after a
# change to the flight model the ticks below may need trimming.
# ROLLOUT_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_fresh rollout ROLLOUT_SHOTS
python3 - "$c/pilots/qorp0001.plt" <<'PY' || fail "the roster's first pilot is not a fresh lieutenant"
import sys
from e2e_files import PILOT_FILE_HEAD
b = bytearray(open(sys.argv[1], 'rb').read())
pilot = PILOT_FILE_HEAD.view(b).pilot
assert pilot.rank == 0 and len(b) == PILOT_FILE_HEAD.size, (pilot.rank, len(b))
pilot.rank = 1
open(sys.argv[1], 'wb').write(b)
PY

{
    click 1350 50 452         # MISSIONS
    click 1480 135 400        # active duty
    click 1530 160 368        # its first mission: Homeguard
    click 1600 586 439
    click 1950 586 439        # FLY: the flight starts about 550 ticks later
    keys 2601 10 9            # engine start
    keys 2738 17 '\' '\' '\'  # full afterburner; the brakes are off
    for t in $(seq 2800 25 5375); do echo "$t shot roll$t.bmp"; done
    save_and_continue 5400    # past the runway's middle, still rolling
    keys 5500 10 "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2"
    keys 5750 10 "Keypad 5"   # the nose is up: the stick centred
    keys 5950 10 g            # gear up
    save_and_continue 6050    # climbing
    echo "6120 shot climb.bmp"
    echo "6130 quit"
} >"$work/fly.script"
e2e_fly "$c" fly 7000

saves=$(ls "$c/theater/qor/saved/"*.sav 2>/dev/null | sort)
[ "$(echo "$saves" | wc -l)" = 2 ] || fail "not two saves: $saves"
python3 - $saves <<'PY' || fail "the saves do not show a late rotation"
import math, sys
from e2e_files import ENTITY_TABLE, saved
def ownship(path):
    t = saved(open(path, 'rb').read(), b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "rollout", "BOOKKEEPER_SAVE")
    p, v = t.entity_position[0], t.entity_velocity[0]
    return p.north, p.east, -p.down, math.sqrt(sum(x * x for x in v)) * 0.5925
# Runway 36: the threshold at 526658.75 north, 531658.75 east, 10,000 ft long,
# the field at 400 ft; the air base's reference point at its middle.
n, e, alt, kt = ownship(sys.argv[1])
assert 531658.75 + 200 < n < 526658.75 + 10000 and abs(e - 531658.75) < 75 and alt < 420 and kt > 200, \
    "past the middle: at %.0f %.0f, %.0f ft, %.0f kt" % (n, e, alt, kt)
n2, _, alt2, kt2 = ownship(sys.argv[2])
assert alt2 > alt + 100 and kt2 > 200, "climbing: %.0f ft, %.0f kt" % (alt2, kt2)
print("rollout: on the runway at %.0f ft past the threshold and %.0f kt, then %.0f ft up" % (n - 526658.75, kt, alt2))
PY

# The view ahead, above the horizon (rows 50 to 84 across the middle of the
# view, the HUD's green symbols aside), is the sky in every frame of the roll:
# blue over red by a wide margin. A building's wall, grey or sand, is not.
python3 - "$c" <<'PY' || fail "something stands on the runway"
import glob, os, sys
from e2e_files import Frame
frames = sorted(glob.glob(os.path.join(sys.argv[1], "roll*.bmp")))
assert len(frames) == 104, "%d frames" % len(frames)
blocked = []
for path in frames:
    f = Frame(path)
    walls = 0
    for y in range(50, 85):
        for x in range(230, 411, 2):
            r, g, b = f.rgb(x, y)
            if g > r + 40 and g > b + 40:
                continue  # the HUD
            if b < r + 30:
                walls += 1
    if walls > 20:
        blocked.append("%s (%d)" % (os.path.basename(path), walls))
assert not blocked, "the view ahead is blocked in " + ", ".join(blocked)
PY
[ -s "$c/climb.bmp" ] || fail "no climb.bmp"
keep_shots
exit 0

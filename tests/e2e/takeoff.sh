#!/usr/bin/env bash
# A scramble as a pilot flies it, headless on a fresh copy of the demo data:
# the roster's first pilot, made a captain, picks Homeguard (active duty) in
# the Control Center and the joystick, and the flight starts on runway 36 of
# Qor air base with the engine shut down and the gear down. The pilot starts
# the engine (9), lights the afterburner (\ three times), rolls with the
# brakes off, pulls the stick back at about 165 knots, raises the gear (g) once
# off the ground, climbs, and leaves the height to the autopilot (a), heading
# north along the runway's line; radar on, afterburner out, the AIM-120
# selected. The two MiG-21 fighter-bombers come south down the valley at the
# field: the radar locks the first one ahead (2 twice: SAM, then STT), the
# AIM-120 fired at 15 nm downs it. Then the pilot ejects and ends the flight.
# The state is saved from the pause menu on the runway and after the kill;
# both saves are read against the entity table's layout (the ownship's
# position, height and speed, the bomber's state), and the pilot's career file
# for the debriefing, the kill and the shot's record.
# The flight is open-loop in virtual time and repeats to the byte; after a
# change to the flight model the ticks below may need trimming.
# TAKEOFF_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_fresh takeoff TAKEOFF_SHOTS
pilot="$c/pilots/qorp0001.plt"
# The roster's first pilot, a lieutenant with no missions, made a captain.
python3 - "$pilot" <<'PY' || fail "the roster's first pilot is not a fresh lieutenant"
import sys
from e2e_files import PILOT_FILE_HEAD
b = bytearray(open(sys.argv[1], 'rb').read())
pilot = PILOT_FILE_HEAD.view(b).pilot
assert pilot.rank == 0 and len(b) == PILOT_FILE_HEAD.size, (pilot.rank, len(b))  # no entries
pilot.rank = 1
open(sys.argv[1], 'wb').write(b)
PY

{
    click 1350 50 452         # MISSIONS
    click 1480 135 400        # active duty
    click 1530 160 368        # its first mission: Homeguard
    echo "1580 shot missions.bmp"
    click 1600 586 439
    click 1700 305 452        # OPTIONS
    click 1750 95 421         # the joystick
    click 1800 586 439
    echo "1900 shot main.bmp"
    click 1950 586 439        # FLY: the flight starts about 550 ticks later
    echo "2504 joy x 0"
    echo "2504 joy y 0"
    save_and_continue 2521    # on the runway, engine off
    keys 2601 10 9            # engine start
    echo "2632 shot ground.bmp"
    keys 2738 17 '\' '\' '\'  # full afterburner; the brakes are off
    echo "4008 shot roll.bmp"     # rolling down runway 36
    echo "4562 joy y 0.5"         # rotate, at about 165 knots
    echo "4627 shot rotate.bmp"
    echo "4768 joy y 0.35"
    echo "4868 shot liftoff.bmp"
    keys 5060 10 g            # gear up
    echo "5212 shot gearup.bmp"
    echo "5318 joy y 0.15"
    echo "5470 joy y 0"
    keys 5487 10 a            # the autopilot holds the height, about 1,600 ft
    echo "5556 shot climb.bmp"
    keys 5779 17 r - - - 3    # radar on; afterburner out; the AIM-120
    keys 6300 20 2 2          # SAM, then STT: the first bomber, coming south at the field, locked
    echo "11100 shot aimed.bmp"
    keys 11140 10 Return      # fired, the bomber 15 nm ahead
    echo "11150 shot fired.bmp"
    echo "15700 shot kill.bmp"    # the bomber hit
    save_and_continue 16000   # the bomber down
    echo "16200 key Left Alt down"
    echo "16202 key E press"  # eject
    echo "16209 key Left Alt up"
    echo "16370 shot ejected.bmp"
    keys 17230 10 Return      # the menu after the ejection: end the flight
} >"$work/fly.script"
code=$(e2e_run "$c" fly 18100)
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }
python3 - "$c/qd_exp.dat" <<'PY' || fail "the game-state block does not hold Homeguard"
import sys
from e2e_files import GAME_STATE
g = GAME_STATE.view(open(sys.argv[1], 'rb').read())
assert g.mission_file.split(b'\0')[0] == b'hd:theater\\qor\\guard.msn', g.mission_file
assert g.mission_kind == 1, "mission kind %d, not active duty" % g.mission_kind
PY

# The two saves: the ownship (entity slot 0) in the bookkeeper's entity table.
saves=$(ls "$c/theater/qor/saved/"*.sav 2>/dev/null | sort)
[ "$(echo "$saves" | wc -l)" = 2 ] || fail "not two saves: $saves"
python3 - $saves <<'PY' || fail "the saves do not show a take-off"
import math, sys
from e2e_files import ENTITY_TABLE, saved
def ownship(path):
    t = saved(open(path, 'rb').read(), b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "takeoff", "BOOKKEEPER_SAVE")
    p = t.entity_position[0]
    v = t.entity_velocity[0]
    # The ownship's (slot 0) state, place, height, speed and the mission time; the first bomber's state.
    return t.entity_state[0], p.north, p.east, -p.down, math.sqrt(sum(x * x for x in v)), t.mission_time, t.entity_state[1]
problems = []
state, n, e, alt, speed, time, _ = ownship(sys.argv[1])
# On runway 36 of Qor air base (threshold 526658.75 north, 531658.75 east, the
# field at 400 ft), standing.
if not (state == 1 and abs(n - 526958.75) < 1 and abs(e - 531658.75) < 1 and 400 < alt < 420 and speed < 1):
    problems.append("on the runway: state %d at %.0f %.0f, %.0f ft, %.1f ft/s" % (state, n, e, alt, speed))
state2, n2, e2, alt2, speed2, time2, bomber = ownship(sys.argv[2])
# In flight well away from the runway, the first bomber (slot 1) shot down.
if not (state2 == 1 and alt2 > 1000 and abs(n2 - n) + abs(e2 - e) > 10000 and speed2 > 300 and time2 > time + 60):
    problems.append("in flight: state %d at %.0f %.0f, %.0f ft, %.1f ft/s, %.1f s" % (state2, n2, e2, alt2, speed2, time2))
if bomber == 1:
    problems.append("the first bomber is still flying at the second save")
if problems:
    sys.exit("takeoff: " + "; ".join(problems))
print("takeoff: standing at %.0f ft, then at %.0f ft and %.0f kt %.0f s later" % (alt, alt2, speed2 * 0.5925, time2 - time))
PY

# The career: one active-duty mission, Homeguard, the pilot's own AIM-120 kill,
# ended by the ejection.
python3 - "$pilot" <<'PY' || fail "the career file does not hold the flight"
import sys
from e2e_files import PILOT_FILE_ENTRY, PILOT_FILE_HEAD
b = open(sys.argv[1], 'rb').read()
head = PILOT_FILE_HEAD.view(b)
pilot = head.pilot
rank, lost = pilot.rank, pilot.aircraft_lost
count = head.entry_count
assert count == 1, "%d missions" % count
entry = PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size)
mission = entry.mission.strip()
rec = entry.result
kind, time = rec.mission_kind, rec.flight_time
text = rec.text.split(b'\0')[0].decode('ascii')
assert mission == b'hd:theater\\qor\\guard.msn', mission
assert kind == 1, "kind %d" % kind
assert time > 40, "flown %.1f s" % time
assert lost == 1 and "YOU MANAGED TO EJECT SAFELY" in text, "lost %d, text %r" % (lost, text)
assert rank == 1, "rank %d" % rank
enemy_ac, shots = pilot.enemy_aircraft, (pilot.shots_a, pilot.shots_b, pilot.gun_a, pilot.gun_b)
own = []
for e in entry.events[:entry.event_count]:
    if e.shooter_slot == 0: own.append((e.weapon_model, e.target_slot, e.target_side, e.result_code))
# The pilot's own kill: one AIM-120 (model 201) at the first bomber (slot 1, side
# 2), destroyed (result 16), counted among the enemy aircraft downed.
assert own == [(201, 1, 2, 16)], "the ownship's shots %s" % own
assert enemy_ac == 1 and shots[0] == 1, "enemy aircraft downed %d, shots %s" % (enemy_ac, shots)
PY
for shot in missions main ground roll rotate liftoff gearup climb aimed fired kill ejected; do
    [ -s "$c/$shot.bmp" ] || fail "no $shot.bmp"
done
keep_shots
exit 0

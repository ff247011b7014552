#!/usr/bin/env bash
# The training mission flown as README's How to play tells a newcomer, headless
# on a fresh copy of the demo data: the roster's first pilot flies the Sweep
# straight ahead from its start, past the SA-6 battery out of its reach; the
# radar on (r), the AIM-120 selected (3 twice), the fighter ahead locked once
# it shows in the radar's box (2 twice: SAM, then STT) and the missile fired
# (Enter) and held on the lock until it arrives; then home on the autopilot
# (y, l, a) and the mission ended from the pause menu. The pilot must come
# back alive to the debriefing: the career file holds the Sweep's entry with
# the aircraft intact, the MiG-29 shot down by the pilot's own missile, and no
# SA-6 shot at him. SWEEP_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_fresh sweep SWEEP_SHOTS
pilot="$c/pilots/qorp0001.plt"
{
    click 650 586 439         # FLY: the default mission, the Sweep; the flight starts about 550 ticks later
    echo "1250 shot start.bmp"
    keys 1303 10 r 3 3       # radar on; the AIM-9, then the AIM-120
    echo "3006 shot boxed.bmp" # the nearest fighter in the radar's box, straight ahead
    keys 3092 20 2 2      # SAM, then STT: locked
    echo "3195 shot locked.bmp"
    keys 3264 10 Return   # fired; the lock held until the missile arrives
    echo "3281 shot fired.bmp"
    keys 6016 10 y l a    # home: the friendly base, its ILS, the autopilot
    echo "6876 shot home.bmp"
    keys 15476 10 Escape    # the pause menu: end the mission
    keys 15576 10 Down Return
    keys 15876 10 Return
} >"$work/fly.script"
code=$(e2e_run "$c" fly 17476)
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }
python3 - "$pilot" <<'PY' || fail "the pilot did not come back from the Sweep as the README promises"
import sys
from e2e_files import PILOT_FILE_ENTRY, PILOT_FILE_HEAD
b = open(sys.argv[1], 'rb').read()
problems = []
need = lambda ok, what: ok or problems.append(what)
head = PILOT_FILE_HEAD.view(b)
status = head.pilot.status
need(status != 2, "the pilot is dead")
count = head.entry_count
need(count == 1, "%d flown missions, not 1" % count)
entry = PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size)
need(b'demo1.msn' in entry.mission, "the entry is not the Sweep")
need(entry.result.result != 2, "the aircraft was lost: %r" % entry.result.text[:74])
kill = sam = False
for e in entry.events[:min(entry.event_count, 100)]:
    shooter, weapon, shooter_model, target_model, result = (e.shooter_slot, e.weapon_model, e.shooter_model,
                                                            e.target_model, e.result_code)
    kill |= shooter == 0 and weapon == 201 and target_model == 103 and result == 16
    sam |= shooter_model == 406
need(kill, "no AIM-120 of the pilot's shot the MiG-29 down")
need(not sam, "the SA-6 battery fired at the pilot")
if problems:
    sys.exit("sweep: " + "; ".join(problems))
PY
keep_shots
echo "sweep: the newcomer shot the MiG-29 down and came home alive"

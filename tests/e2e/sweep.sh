#!/usr/bin/env bash
# The training mission flown as MANUAL.md tells a newcomer, headless
# on a fresh copy of the demo data: the roster's first pilot flies the Sweep
# straight ahead from its start, past the SA-6 batteries out of their reach;
# the radar on (r), the AIM-120 selected (3 twice), the MiG-29 ahead locked
# once it shows in the radar's box (2 twice: SAM, then STT), two missiles fired
# ten seconds apart (Enter, Enter) and the lock held until they arrive; then
# home on the autopilot (y, l, a), away from the Su-27, and the mission ended
# in the air from the pause menu, as the Sweep allows. A person is slower than
# a script: LATE (the fourth argument, in seconds) puts the lock and all that
# follows that much later. The pilot must come back alive to the debriefing
# with the goals met: the career file holds the Sweep's entry with the
# aircraft intact and the success, the MiG-29 shot down by the pilot's own
# AIM-120, and no SA-6 shot at him. SWEEP_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 late=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${SWEEP_SHOTS:-}" ] || SWEEP_SHOTS="$SWEEP_SHOTS/late$late"
e2e_fresh "sweep (lock ${late} s late)" SWEEP_SHOTS
pilot="$c/pilots/qorp0001.plt"
d=$((late * 100))
fire=$((3264 + d))
home=$((fire + 6000))   # a minute after the first shot: both missiles have arrived
end=$((home + 6000))    # a minute on the way home: the two minutes the Sweep asks for are flown
{
    click 650 586 439         # FLY: the default mission, the Sweep; the flight starts about 550 ticks later
    echo "1250 shot start.bmp"
    keys 1303 10 r 3 3       # radar on; the AIM-9, then the AIM-120
    echo "$((3006 + d)) shot boxed.bmp" # the MiG-29 in the radar's box, straight ahead
    keys $((3092 + d)) 20 2 2 # SAM, then STT: locked
    echo "$((3195 + d)) shot locked.bmp"
    keys $fire 10 Return      # fired, and a second one ten seconds later; the lock held until they arrive
    echo "$((fire + 17)) shot fired.bmp"
    keys $((fire + 1000)) 10 Return
    keys $home 10 y l a       # home: the friendly base, its ILS, the autopilot
    echo "$((home + 860)) shot home.bmp"
    keys $end 10 Escape       # the pause menu: the goals met; end the mission
    echo "$((end + 50)) shot paused.bmp"
    keys $((end + 100)) 10 Down Return
    keys $((end + 400)) 10 Return
} >"$work/fly.script"
code=$(e2e_run "$c" fly $((end + 2000)))
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }
python3 - "$pilot" <<'PY' || fail "the pilot did not come back from the Sweep with its goals met as the manual promises"
import sys
from e2e_files import PILOT_FILE_ENTRY, PILOT_FILE_HEAD
b = open(sys.argv[1], 'rb').read()
problems = []
need = lambda ok, what: ok or problems.append(what)
head = PILOT_FILE_HEAD.view(b)
need(head.pilot.status != 2, "the pilot is dead")
count = head.entry_count
need(count == 1, "%d flown missions, not 1" % count)
entry = PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size)
text = entry.result.text.split(b'\0')[0]
need(b'demo1.msn' in entry.mission, "the entry is not the Sweep")
need(entry.result.result != 2, "the aircraft was lost: %r" % text[:74])
need(entry.result.goals_met == 1 and text.startswith(b'CONGRATULATIONS'), "the goals were not met: %r" % text)
kill = sam = False
for e in entry.events[:min(entry.event_count, 100)]:
    kill |= e.shooter_slot == 0 and e.weapon_model == 201 and e.target_model == 103 and e.result_code == 16
    sam |= e.shooter_model == 406
need(kill, "no AIM-120 of the pilot's shot the MiG-29 down")
need(not sam, "an SA-6 battery fired at the pilot")
if problems:
    sys.exit("sweep: " + "; ".join(problems))
PY
keep_shots
echo "sweep: with the lock $late s late the newcomer shot the MiG-29 down, met the goals and came home alive"

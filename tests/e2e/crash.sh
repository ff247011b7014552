#!/usr/bin/env bash
# A crash in a mission that asks for a landing, headless on a fresh copy of
# the demo data at the default level (damage on). The roster's first pilot,
# made a captain, flies Homeguard, the captain's one mission; it starts south
# of runway 36 where ils.sh starts its approach, with the bombers left at home
# and the flight time asked cut to five seconds, so that every goal but the
# landing is met. But he comes in at 1,000 ft and 400 ft/s, diving at 8
# degrees: the gear goes down and the jet strikes the ground short of the
# runway some fifteen seconds in, flat on its wheels, and is wrecked there (the
# crash's own goal check finds the airborne flag clear). At the death menu he
# returns to the Control Center. A lost aircraft has not landed: the
# debriefing fails the mission, the pilot is dead, and a dead captain is not
# promoted. The next run shows it on his record and mission summary.
# The flight is open-loop in virtual time and repeats to the byte; after a
# change to the flight model the start may need trimming (the debriefing's
# check fails if the jet no longer crashes).
# CRASH_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_fresh crash CRASH_SHOTS
e2e_homeguard_captain "$c"
e2e_start "$c/theater/qor/guard.own" 400 1000 518006.75 531658.75 \
    '[(1, 1), (2, 1), (0, 0), (0, 0), (0, 0), (0, 0), (0, 0), (2, 1), (1, 1)]'
python3 - "$c/theater/qor/guard.own" <<'PY'
import sys
from e2e_files import own_file_set
own_file_set(sys.argv[1], airborne=1, angles=(0.0, -8.0, 0.0))  # diving at 8 degrees
PY

{
    click 650 586 439         # FLY: the flight starts about 550 ticks later
    keys 1200 10 g            # gear down
    echo "3400 shot dead.bmp"
    for t in $(seq 3500 100 4500); do echo "$t key Return press"; done  # Return to Control Center
} >"$work/fly.script"
code=$(e2e_run "$c" fly 8000)
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }

python3 - "$c/pilots/qorp0001.plt" >"$work/debriefing.text" <<'PY' || fail "the debriefing rewards the crash"
import sys
from e2e_files import PILOT_FILE_ENTRY, PILOT_FILE_HEAD
b = open(sys.argv[1], 'rb').read()
head = PILOT_FILE_HEAD.view(b)
entry = PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size)
assert head.entry_count == 1 and entry.mission.strip() == b'hd:theater\\qor\\guard.msn', entry.mission
rec = entry.result
text = rec.text.split(b'\0')[0].decode('ascii')
assert rec.result == 2, "aircraft state %d, not lost: %s" % (rec.result, text)
assert rec.goals_met == 0, "goals met: " + text + " " + repr((head.pilot.rank, head.pilot.status))
assert text == "YOUR MISSION FAILED. YOU DID NOT LAND YOUR AIRCRAFT. TOO BAD ABOUT LOSING YOUR PLANE. ", text
pilot = head.pilot
assert pilot.status == 2, "status %d, not deceased" % pilot.status
assert pilot.rank == 1, "rank %d, not captain" % pilot.rank
assert pilot.missions_met == 0 and pilot.aircraft_lost == 1, (pilot.missions_met, pilot.aircraft_lost)
print(text, end="")
PY

# The record and the mission summary as the player reads them.
e2e_record_run
courier_shows record 131 94 200 30 "Captain"
courier_shows record 131 112 200 30 "Deceased"
courier_shows record 223 184 200 30 "0" # missions met
courier_shows record 381 184 200 30 "1" # aircraft lost
courier_shows debriefing 189 58 200 30 "Homeguard"
courier_shows debriefing 189 94 200 30 "Destroyed"
courier_shows debriefing 227 148 200 30 "Incomplete"
courier_shows debriefing 69 234 512 58 "$(cat "$work/debriefing.text")"
keep_shots
echo "crash: a wreck short of the runway has not landed; the dead captain is not promoted"

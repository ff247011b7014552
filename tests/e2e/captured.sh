#!/usr/bin/env bash
# A landing outside the 5 nm of a friendly field, headless on a fresh copy of
# the demo data at the default level. The roster's first pilot, made a
# captain, flies Homeguard, a mission that asks for a landing; it starts on the
# ground, standing, 7 nm south of Qor air base, with the bombers left at home
# and the flight time asked cut to five seconds, so that every goal is met at
# once: the landing too, for the wheels are down. END MISSION some ten seconds
# in. The mission counts as met and the aircraft as lost: the debriefing reads
# the success, then the capture; the pilot lives, and a captain whose every
# mission is met is promoted. The next run shows it on his record and the
# mission's page.
# CAPTURED_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_fresh captured CAPTURED_SHOTS
e2e_homeguard_captain "$c"
python3 - "$c/theater/qor/guard.own" <<'PY' || fail "the set-up failed"
import sys
from e2e_files import NM_FT, QOR_FIELD, own_file_set
# Standing on the ground 7 nm south of the field, heading north.
own_file_set(sys.argv[1], airborne=0, speed=0.0, north=QOR_FIELD[0] - 7 * NM_FT, east=QOR_FIELD[1], angles=(0.0, 0.0, 0.0))
PY

{
    echo "650 mouse 586 439 1"    # FLY: the flight starts about 550 ticks later
    echo "654 mouse 586 439 0"
    echo "1900 shot standing.bmp"
    echo "2200 key Escape press"  # END MISSION
    echo "2300 key Down press"
    echo "2310 key Return press"
    echo "2700 key Return press"
} >"$work/fly.script"
code=$(e2e_run "$c" fly 6000)
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }

python3 - "$c/pilots/qorp0001.plt" >"$work/debriefing.text" <<'PY' || fail "the debriefing of a landing outside the 5 nm is not the success and the capture"
import sys
from e2e_files import PILOT_FILE_ENTRY, PILOT_FILE_HEAD
b = open(sys.argv[1], 'rb').read()
head = PILOT_FILE_HEAD.view(b)
entry = PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size)
assert head.entry_count == 1 and entry.mission.strip() == b'hd:theater\\qor\\guard.msn', entry.mission
rec = entry.result
text = rec.text.split(b'\0')[0].decode('ascii')
assert text == ("CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! YOU LANDED OUTSIDE THE AREA CONTROLLED BY A "
                "FRIENDLY AIRBASE AND YOUR PLANE WAS CAPTURED. PROMOTION TO MAJOR APPROVED. "), text
assert rec.goals_met == 1 and rec.result == 2, (rec.goals_met, rec.result)
pilot = head.pilot
assert pilot.status == 1, "status %d, not active" % pilot.status
assert pilot.rank == 2, "rank %d, not major" % pilot.rank
assert pilot.missions_met == 1 and pilot.aircraft_lost == 1, (pilot.missions_met, pilot.aircraft_lost)
print(text, end="")
PY

# The record and the mission's page as the player reads them.
e2e_record_run
courier_shows record 131 94 200 30 "Major"
courier_shows record 131 112 200 30 "Active"
courier_shows record 223 184 200 30 "1" # missions met
courier_shows record 381 184 200 30 "1" # aircraft lost
courier_shows debriefing 189 58 200 30 "Homeguard"
courier_shows debriefing 189 94 200 30 "Destroyed"
courier_shows debriefing 227 148 200 30 "Complete"
courier_shows debriefing 69 234 512 58 "$(cat "$work/debriefing.text")"
keep_shots
echo "captured: a landing outside the 5 nm meets the mission's landing goal and loses the aircraft; the pilot lives"

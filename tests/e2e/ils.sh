#!/usr/bin/env bash
# A landing on runway 36 of Qor air base flown by hand, headless on a fresh
# copy of the demo data. The Homeguard (its bombers left at home) starts on
# short final: airborne 8,650 ft south of the threshold on the centre line,
# 1,037 ft up (640 ft above the field, a little above the glide path), at
# 250 ft/s, descending, with four air-to-air missiles aboard. The pilot puts the gear
# down (g), chooses the home field (y) and its ILS (l), throttles back and
# eases the stick back (keypad 2) to follow the bars down, checks the sink
# once more and flares; over the threshold the throttle goes to idle, on the
# runway the wheel brakes on (b), and the aircraft rolls out on the centre line. The mission is
# ended from the pause menu. The saves on the way show the approach, the
# touchdown past the threshold and the stop on the runway; the debriefing
# counts the aircraft landed at the base, undamaged.
# ILS_SHOTS=<folder> keeps the frames as PNG.
# The flight is open-loop in virtual time and repeats to the byte; after a
# change to the flight model the ticks below may need trimming.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_fresh ils ILS_SHOTS
python3 - "$c/qd_exp.dat" <<'PY'
import sys
from e2e_files import GAME_STATE, file_set
file_set(sys.argv[1], GAME_STATE, mission_file=b'hd:theater\\qor\\guard.msn', mission_kind=1)  # active duty
PY
own="$c/theater/qor/guard.own"
e2e_start "$own" 250 1037 518006.75 531658.75 '[(1, 1), (2, 1), (0, 0), (0, 0), (0, 0), (0, 0), (0, 0), (2, 1), (1, 1)]'
python3 - "$own" <<'PY'
import sys
from e2e_files import own_file_set
own_file_set(sys.argv[1], airborne=1, angles=(0.0, -3.0, 0.0))  # on a 3-degree descent
PY
printf '\0\0\0\0' >"$c/theater/qor/guard.air"  # no bombers today

{
    click 650 586 439         # FLY: the flight starts about 550 ticks later
    echo "1195 shot final.bmp"
    keys 1200 10 g y l        # gear down, the home field, its ILS
    keys 1240 3 - - - -       # throttle back
    keys 1280 5 "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2"  # the stick eased back
    echo "3050 shot bars.bmp"
    keys 3500 5 "Keypad 2"    # the sink checked
    echo "4450 shot short.bmp"
    keys 4500 5 "Keypad 2"    # the flare
    keys 5300 3 - - - - - -   # over the threshold: idle
    keys 5830 10 b            # on the runway: the wheel brakes (after the save at 5750..5810)
    echo "5850 shot rollout.bmp"
    for t in $(seq 1350 400 10950); do save_and_continue "$t"; done
    echo "11050 shot stopped.bmp"
    keys 11100 10 Escape; keys 11200 10 Down Return  # end the mission
    keys 11600 10 Return
} | sort -s -n -k1,1 >"$work/fly.script"
code=$(e2e_run "$c" fly 14000)
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }

python3 - "$c/theater/qor/saved" <<'PY' || fail "the saves do not show a landing on runway 36"
import math, os, sys
from e2e_files import ENTITY_TABLE, saved
rw_north, rw_east, field = 526658.75, 531658.75, 400.0
saves = sorted(os.listdir(sys.argv[1]))
assert len(saves) == 25, "%d saves" % len(saves)
touchdown, log = None, []
for name in saves:
    t = saved(open(os.path.join(sys.argv[1], name), 'rb').read(), b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "ils",
              "entity table")
    assert t.entity_state[0] == 1, "%s: the aircraft is lost" % name
    p = t.entity_position[0]
    north, east, down = p.north, p.east, p.down
    vn, ve, vd = t.entity_velocity[0]
    height, speed = -down - field, math.hypot(vn, ve)
    log.append("%s %.0f ft from the threshold, %.0f ft up, %.0f ft/s" % (name, north - rw_north, height, speed))
    assert abs(east - rw_east) < 30, "%s: %.0f ft off the centre line" % (name, east - rw_east)
    if touchdown is None and height < 10:
        touchdown = north - rw_north
        # Down past the threshold, in the first third of the runway.
        assert 0 < touchdown < 3300, "touched down %.0f ft from the threshold:\n%s" % (touchdown, "\n".join(log))
    if touchdown is None:
        # On the way down: never below the field, and above 3 degrees minus one.
        assert height > math.tan(math.radians(2)) * (rw_north - north), "below the glide path:\n" + "\n".join(log)
assert touchdown is not None, "no touchdown:\n" + "\n".join(log)
assert speed < 5, "still rolling at %.0f ft/s:\n%s" % (speed, "\n".join(log))
# With the wheel brakes on it stops some 2,500 ft past the threshold; rolling
# out without them, some 5,000.
assert 0 < north - rw_north < 4000, "stopped %.0f ft from the threshold" % (north - rw_north)
PY

# The debriefing: landed at the base, the aircraft undamaged.
python3 - "$c/pilots/qorp0001.plt" <<'PY' || fail "the debriefing does not count the landing"
import sys
from e2e_files import PILOT_FILE_ENTRY, PILOT_FILE_HEAD
b = open(sys.argv[1], 'rb').read()
entry = PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size)  # the first
assert entry.mission.strip() == b'hd:theater\\qor\\guard.msn', entry.mission
rec = entry.result
text = rec.text.split(b'\0')[0].decode('ascii')
assert rec.result == 0, "result %d, not undamaged: %s" % (rec.result, text)
for wrong in ("DID NOT LAND", "LANDED OUTSIDE", "CAPTURED", "LOSING"):
    assert wrong not in text, text
PY
keep_shots
exit 0

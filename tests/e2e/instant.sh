#!/usr/bin/env bash
# Instant Action as a player flies it, headless on a fresh copy of the demo
# data: the Furball is picked from the MISSIONS page's instant-action list, the
# OPTIONS page's ENEMIES count raised to 2, the Rookie difficulty chosen (the
# aircraft takes no damage), and the flight flown: radar on, time compressed,
# the wingman sent into the fight (K), and the aircraft flown straight on while
# the enemy fighters come round it. The state is saved from the pause menu
# every few seconds; the saves' entity tables show two enemies in play and
# never more, one of them shot down and, once its fall has ended, another
# brought into play around the player 3 to 30 nm off. After three minutes the
# mission is ended from the pause menu; the career file holds an
# instant-action entry with its goals met, and the RECORD page's instant-action
# tab shows it. INSTANT_SHOTS=<folder> keeps the frames as PNG.
# The flight is open-loop in virtual time and repeats to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_fresh instant INSTANT_SHOTS
run() { e2e_run "$c" "$1" 12000; }
end_mission() { keys "$1" 10 Escape; keys $(($1 + 100)) 10 Down Return; }

{
    click 600 50 452          # MISSIONS
    click 650 135 420         # instant action
    click 700 160 368         # its first mission: Furball
    echo "750 shot missions.bmp"
    click 800 586 439
    click 900 305 452         # OPTIONS
    click 950 528 390         # ENEMIES + : from 1 to 2
    echo "1000 shot options.bmp"
    click 1050 586 439
    click 1100 305 412        # DIFFICULTY
    click 1150 510 402        # Rookie: no damage
    click 1250 586 439
    click 1350 586 439        # FLY: the flight starts about 550 ticks later
    echo "1905 shot start.bmp"
    keys 1910 10 r q q q q    # radar on; time compressed five times
    keys 2000 10 k            # the wingman attacks
    # A save every 600 ticks (about 25 s of mission time at five times), every
    # 150 while the first kill falls and its replacement comes (a pilot keeps
    # 32 saves).
    for t in $(seq 2300 600 6500) 7000; do save_and_continue "$t"; done
    echo "7100 shot fight.bmp"
    for t in $(seq 7150 150 9400); do save_and_continue "$t"; done
    end_mission 9600
    keys 10000 10 Return
} >"$work/first.script"
code=$(run first)
e2e_sane first
[ "$code" = 3 ] || { tail -5 "$work/first.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }
python3 - "$c/qd_exp.dat" <<'PY' || fail "the game-state block does not hold the player's choices"
import sys
from e2e_files import GAME_STATE
g = GAME_STATE.view(open(sys.argv[1], 'rb').read())
assert g.mission_file.split(b'\0')[0] == b'hd:theater\\qor\\furball.msn', g.mission_file
assert g.mission_kind == 2, "mission kind %d, not instant action" % g.mission_kind
assert g.aircraft_count_setting == 2, "enemies %d, not 2" % g.aircraft_count_setting
PY

# The saves in order: the hostile aircraft in play, the ones destroyed, and
# where a new one appears.
python3 - "$c/theater/qor/saved" <<'PY' || fail "the saves do not show the opponents kept and replaced"
import math, os, sys
from e2e_files import ENTITY_TABLE, saved
nm = 6076.1
saves = sorted(os.listdir(sys.argv[1]))
assert len(saves) >= 24, "%d saves" % len(saves)
before, spawned, destroyed, first, log = None, [], set(), True, []
for name in saves:
    data = open(os.path.join(sys.argv[1], name), 'rb').read()
    t = saved(data, b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "instant", "entity table")
    kind, side, state = t.entity_kind, t.entity_side, t.entity_state
    pos = [(p.north, p.east, p.down) for p in t.entity_position]
    hostile = [s for s in range(1, 11) if kind[s] == 2 and side[s] == 2]
    in_play = [s for s in hostile if state[s] != 0]
    log.append("%s %s" % (name, " ".join("%d:%d" % (s, state[s]) for s in hostile)))
    assert len(in_play) <= 2, "%s: %d enemies in play" % (name, len(in_play))
    if first:
        assert len(in_play) == 2, "%s: %d enemies in play at the start" % (name, len(in_play))
        first = False
    destroyed |= {s for s in hostile if state[s] == 2}
    if before is not None:
        for s in hostile:
            if before[s] == 0 and state[s] == 1:
                d = math.hypot(pos[s][0] - pos[0][0], pos[s][1] - pos[0][1]) / nm
                # Spawned 3 to 30 nm off at most one save (about 6 s) ago.
                assert 1.5 < d < 31.5, "%s: aircraft %d came into play %.1f nm off" % (name, s, d)
                spawned.append((name, s, d))
    before = state
assert destroyed, "no enemy was shot down:\n" + "\n".join(log)
assert spawned, "no enemy was brought into play after one was lost:\n" + "\n".join(log)
print(destroyed, spawned)
PY

# The career: an instant-action entry for the Furball, its three minutes flown.
python3 - "$c/pilots/qorp0001.plt" <<'PY' || fail "the career file holds no instant-action entry"
import sys
from e2e_files import PILOT_FILE_ENTRY, PILOT_FILE_HEAD
entry = PILOT_FILE_ENTRY.view(open(sys.argv[1], 'rb').read(), PILOT_FILE_HEAD.size)  # the first
mission = entry.mission.strip()
assert mission == b'hd:theater\\qor\\furball.msn', mission
rec = entry.result
kind, time = rec.mission_kind, rec.flight_time
assert kind == 2, "kind %d" % kind
assert time >= 180, "%.1f s flown" % time
assert rec.goals_met == 1, "goals not met: %r" % rec.text[:114].split(b'\0')[0]
PY

# ---- The RECORD page's instant-action tab ----
{
    click 600 468 372         # RECORD: the pilot's summary
    click 700 620 316         # the instant-action tab
    echo "800 shot instant.bmp"
    click 850 620 400         # back to the main page
    click 950 588 373         # QUIT
    echo "1250 key Return press"
} >"$work/second.script"
code=$(run second)
e2e_sane second
[ -s "$c/instant.bmp" ] || fail "no instant.bmp"
shows() {  # shows FRAME FONT X Y WIDTH HEIGHT TEXT: the text box in the frame holds the text
    python3 "$here/frame_text.py" "$c/$1.bmp" "$c/bmps/$2.bmp" "$3" "$4" "$5" "$6" 2 "$7" >/dev/null ||
        fail "$1.bmp does not show the text expected"
}
shows instant courier 189 58 200 30 "Furball"
shows instant courier 227 148 200 30 "Complete"
shows missions euro 313 363 206 111 $'Mission Incomplete\nRank : ANY\n'
keep_shots
exit 0

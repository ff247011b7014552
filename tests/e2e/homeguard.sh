#!/usr/bin/env bash
# Homeguard flown as README's How to play tells a newcomer, headless on a fresh
# copy of the demo data: the roster's first pilot picks Homeguard from the
# MISSIONS page's active-duty list and flies it at the level a new pilot has
# (the demo's default, "Intermediate": he can be hit, damaged and shot down).
#  - The scramble from runway 36: the engine (9), full afterburner (\ three
#    times), the stick back at about 160 knots (keypad 2 five times), centred
#    once the nose is up (keypad 5), the gear up (g); the radar on (r) and the
#    AIM-120 (3); the afterburner out (- three times) and the autopilot
#    (a) holds the height, heading north down the runway's line.
#  - The two MiG-21s come south down the valley at the field, one some twelve
#    miles behind the other, and show in the radar's box straight ahead: 2
#    twice locks the nearer (SAM, then STT), i asks it who it is ("NO RESP":
#    an enemy), and at 15 nm Enter fires an AIM-120, Enter again a few seconds
#    later a second. Once the first bomber is down, @ twice puts the radar back
#    in RWS, the second (the nearest bomber still flying) shows in the box, and
#    the same again with three missiles: 2 twice, i, Enter three times.
#  - Home: y and l turn the autopilot, still on, for Qor; 10 nm out the throttle
#    to idle (- 25 times) and the speed brake out (b); below 300 knots the gear
#    down (g), the speed brake in (b) and five steps of throttle (= five
#    times): the autopilot holds the height while the aircraft slows, then lets
#    it settle gently onto the level ground by the field. On the ground Esc
#    and END MISSION.
# A person is slower than a script: LATE (the fourth argument, in seconds) puts
# every key after the flight starts that much later. The pilot's career file
# must hold the debriefing's success, the pilot alive with his aircraft, the
# landing made, both bombers downed by his own AIM-120s, both shelters standing
# and no friendly hit; the saves on the way hold the radar's lock on each
# bomber and the answer to the IFF question.
# HOMEGUARD_SHOTS=<folder> keeps the frames as PNG. The flight is open-loop in
# virtual time and repeats to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 late=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${HOMEGUARD_SHOTS:-}" ] || HOMEGUARD_SHOTS="$HOMEGUARD_SHOTS/late$late"
e2e_fresh "homeguard (${late} s late)" HOMEGUARD_SHOTS
d=$((late * 100))

at() { keys "$(($1 + d))" "${@:2}"; } # at TICK STEP KEY...: keys LATE later
shifted_2() { # @: Shift+2, LATE later
    local t=$(($1 + d))
    echo "$t key Left Shift down"
    echo "$((t + 2)) key 2 press"
    echo "$((t + 6)) key Left Shift up"
}
throttle_idle=$(printf -- '- %.0s' $(seq 25))

{
    fly_at_default 368 # Homeguard, the first active-duty mission
    at 2000 10 9                      # engine start
    at 2100 17 '\' '\' '\'            # full afterburner: rolling
    at 3950 10 "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2" # about 160 knots: the stick back
    at 4400 10 "Keypad 5"             # off the ground, the nose at 10 degrees: the stick centred
    at 4550 10 g                      # gear up
    at 4700 10 r 3                    # radar on; the AIM-120
    at 5300 10 - - - a                # afterburner out; the autopilot holds the height
    echo "$((5450 + d)) shot boxed.bmp" # the bombers in the radar's box, straight ahead
    at 5500 20 2 2                    # SAM, then STT: the nearer bomber locked
    at 5600 10 i                      # who is it? "NO RESP": an enemy
    save_and_continue $((5650 + d))
    echo "$((5720 + d)) shot locked.bmp"
    at 10562 500 Return Return        # 15 nm: an AIM-120, and a second after it
    echo "$((10600 + d)) shot fired.bmp"
    save_and_continue $((15300 + d))  # the first bomber down
    shifted_2 15824; shifted_2 15844  # back to RWS: the second bomber in the box
    at 16324 20 2 2 i                 # locked; "NO RESP"
    save_and_continue $((16400 + d))
    at 16486 500 Return Return Return # three more AIM-120s
    save_and_continue $((20000 + d))  # the second bomber down
    at 20100 10 y l                   # home: the field and its ILS; the autopilot turns for it
    save_and_continue $((26000 + d))  # on the way home
    echo "$((26100 + d)) shot home.bmp"
    at 32290 3 $throttle_idle b       # 10 nm out: the throttle to idle, the speed brake out
    at 33500 10 g b                   # below 300 knots: the gear down, the speed brake in
    at 33600 10 = = = = =             # five steps of throttle
    for t in 38000 41000 44000; do save_and_continue $((t + d)); done # settling; down
    echo "$((44100 + d)) shot landed.bmp"
    at 44200 10 Escape                # the pause menu: END MISSION
    at 44300 10 Down Return
    at 44700 10 Return
} >"$work/fly.script"
code=$(e2e_run "$c" fly 46000)
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }
python3 - "$c" <<'PY' || fail "the pilot did not come home from Homeguard with its goals met as the README promises"
import os, sys
from e2e_files import (at_default_level, mission_won, ENTITY_TABLE, GAME_STATE, MISSION_EVENT, OS_PUBLIC, PILOT_FILE_ENTRY, PILOT_FILE_HEAD, saved)
root = sys.argv[1]
problems = []
need = lambda ok, what: ok or problems.append(what)
# Flown at the level a new pilot has: he can be shot down, his systems damaged.
need(at_default_level(root), "not flown at the default level")
g = GAME_STATE.view(open(os.path.join(root, "qd_exp.dat"), 'rb').read())
need(g.mission_file.split(b'\0')[0] == b'hd:theater\\qor\\guard.msn', "not Homeguard: %r" % g.mission_file)
# The saves: each bomber locked (STT) and answering the IFF question as an enemy.
folder = os.path.join(root, "theater/qor/saved")
saves = [open(os.path.join(folder, n), 'rb').read() for n in sorted(os.listdir(folder))]
STT = 4
for k, slot in ((0, 1), (2, 2)):
    own = saved(saves[k], b"\nOWNSHIP_SAVE", OS_PUBLIC, "homeguard", "ownship")
    r = own.radar
    tracks = [(t.track_symbol, t.track_entity) for t in r.radar_tracks[:min(r.track_count, 40)]]
    need(r.radar_mode == STT and tracks == [(3, slot)], "save %d: radar mode %d, tracks %s" % (k + 1, r.radar_mode, tracks))
    need(b"RESP" in own.panel.ded_line3, "save %d: the IFF answer %r" % (k + 1, own.panel.ded_line3))
# The career: the debriefing's success, the pilot alive, the aircraft kept and landed.
entry, text, lost = mission_won(root, b"guard.msn")
problems += lost
b = open(os.path.join(root, "pilots/qorp0001.plt"), 'rb').read()
need(entry.result.friendly_units == 0, "a friendly was hit")
events = [MISSION_EVENT.view(b, PILOT_FILE_HEAD.size + PILOT_FILE_ENTRY.size + k * MISSION_EVENT.size)
          for k in range(min(entry.event_count, 100))]
# Both bombers (slots 1 and 2) destroyed by the pilot's own AIM-120s (model 201); nothing hit him.
downed = {e.target_slot for e in events if e.shooter_slot == 0 and e.weapon_model == 201 and e.result_code == 16}
need(downed == {1, 2}, "the bombers downed by the pilot: %s" % sorted(downed))
hits = [(e.weapon_model, e.shooter_slot, e.result_code) for e in events if e.target_slot == 0 and e.result_code in (7, 16, 17)]
need(not hits, "the pilot was hit: %s" % hits)
# Both shelters (slots 20 and 21) standing at the end.
t = saved(saves[-1], b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "homeguard", "entity table")
need(t.entity_state[20] == 1 and t.entity_state[21] == 1, "the shelters: %d %d" % (t.entity_state[20], t.entity_state[21]))
if problems:
    sys.exit("homeguard: " + "; ".join(problems))
PY
for shot in boxed locked fired home landed; do
    [ -s "$c/$shot.bmp" ] || fail "no $shot.bmp"
done
keep_shots
echo "homeguard: with every key $late s late the newcomer downed both bombers, kept the shelters and landed at Qor alive"

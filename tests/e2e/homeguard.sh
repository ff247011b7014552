#!/usr/bin/env bash
# Homeguard flown as README's How to play tells a newcomer, headless on a fresh
# copy of the demo data: the roster's first pilot picks Homeguard from the
# MISSIONS page's active-duty list and flies it at the level a new pilot has
# (the demo's default, "Intermediate": he can be hit, damaged and shot down).
#  - The scramble from runway 36: the engine (9), full afterburner (\ three
#    times); at 160 knots on the HUD the stick back (keypad 2 five times); as
#    the wheels leave the ground (the HUD's height starts to climb) the stick
#    centred (keypad 5) and the gear up (g), long before 300 knots; as the
#    HUD's height passes 1,000 ft the afterburner out (- three times) and the
#    autopilot (a) holds the height, heading north down the runway's line.
#    Should it level off heading south (a take-off looped over the top), t
#    turns it back for waypoint 1 and, once the HUD's heading reads north, t
#    again flies on straight. Then the radar on (r) and the AIM-120 (3).
#  - The two MiG-21s come south down the valley at the field, one some seventeen
#    miles behind the other. Once the nearer shows in the radar's box straight
#    ahead, 2 twice locks it (SAM, then STT), i asks it who it is ("NO RESP": an
#    enemy), and at 12 nm on the HUD (well inside the missile's reach at that
#    height) Enter fires an AIM-120, Enter again five seconds later a second.
#    Once its box goes blank (the wreck falling), @ twice puts the radar back in
#    RWS; once a contact shows in the box more than 5 nm up the page (the
#    falling wreck, nearer, goes within seconds), 2 twice, i, and at 12 nm (at
#    once when nearer) Enter three times, three seconds apart.
#  - Home, once its box goes blank too: y and l turn the autopilot, still on,
#    for Qor; at "8/QOR" ("10/QOR" when levelled off above 4,500 ft) the
#    throttle to idle (- 25 times) and the speed brake out (b); at 250 knots on
#    the HUD the gear down (g), the speed brake in (b) and five steps of
#    throttle (= five times): the autopilot holds the height while the aircraft
#    slows, then lets it settle gently onto the level ground north of the field.
#    Once the wheels are down (the HUD's height stops falling) the throttle to
#    idle (- ten times) and the wheel brakes (b); once the jet stands, Esc and
#    END MISSION. The way down is flown once more with idle and the wheel brakes
#    40 s after the touchdown: the touchdown must come short of the field or on
#    it, rolling toward it, and the jet must still stop within 5 nm of it.
# PACE (the fourth argument) is a person's: a number of seconds puts every
# action that much after its cue, seedN each action its own 0 to 3 s after it,
# wideN its own 0 to 6 s (lib.sh's act). A person watches the HUD; the script
# looks at the game instead: for each cue a first flight, the same as the real
# one up to there, saved every second or so from then on, finds when the game
# shows it, and the action comes that much later. The pilot's career file must
# hold the debriefing's success, the pilot alive with his aircraft kept and
# undamaged, the landing made, both bombers downed by his own AIM-120s, both
# shelters standing, the five AIM-120s the README fires, no friendly hit and no
# missile or gun round fired at him; the saves on the way hold the radar's lock
# on each bomber and the answer to the IFF question, and the last one the jet
# standing on the ground within 5 nm of the field. HOMEGUARD_SHOTS=<folder>
# keeps the frames as PNG; E2E_LOOK_DEBUG=1 prints each cue's tick as the
# look-flights find it. The flights are open-loop in virtual time and repeat to
# the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 pace=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${HOMEGUARD_SHOTS:-}" ] || HOMEGUARD_SHOTS="$HOMEGUARD_SHOTS/$pace"
e2e_fresh "homeguard (pace $pace)" HOMEGUARD_SHOTS
pace_begin "$pace"

shifted_2() { # @: Shift+2
    echo "$1 key Left Shift down"
    echo "$(($1 + 2)) key 2 press"
    echo "$(($1 + 6)) key Left Shift up"
    pace_last=$(($1 + 6))
}
throttle_idle=$(printf -- '- %.0s' $(seq 25))
ten_down=$(printf -- '- %.0s' $(seq 10))

# The cues as the look-flights found them (ticks); the flight is planned as
# far as they are known.
brakes_late=0 # ticks
rotate= liftoff= climbed= levelled= reversed= north= box1= range12= blank1= box2= range12b= blank2= qor8= slow= down= stopped=

plan() { # the flight's script, as far as its cues are known
    pace_begin "$pace"
        fly_at_default 368 # Homeguard, the first active-duty mission
    act 2000; keys "$T" 10 9         # engine start
    act 2100; keys "$T" 17 '\' '\' '\' # full afterburner: rolling
    [ -n "$rotate" ] || return 0
    act "$rotate"; keys "$T" 10 "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2" "Keypad 2" # 160 knots: the stick back
    [ -n "$liftoff" ] || return 0
    act "$liftoff"; keys "$T" 10 "Keypad 5" g # off the ground: the stick centred, the gear up
    [ -n "$climbed" ] || return 0
    act "$climbed"; keys "$T" 10 - - - a # 1,000 ft: afterburner out; the autopilot holds the height
    [ -n "$reversed" ] || return 0
    if [ "$reversed" = 1 ]; then # levelled off heading south (a take-off looped over the top)
        act "$levelled"; keys "$T" 10 t # the steering on: the autopilot turns for waypoint 1, north
        [ -n "$north" ] || return 0
        act "$north"; keys "$T" 10 t # heading north again: the steering off, straight on
    fi
    act $((pace_last + 100)); keys "$T" 10 r 3 # radar on, the AIM-120
    [ -n "$box1" ] || return 0
    echo "$box1 shot boxed.bmp" # the nearer bomber in the radar's box, straight ahead
    act "$box1"; keys "$T" 20 2 2 # SAM, then STT: the nearer bomber locked
    act $((pace_last + 100)); keys "$T" 10 i   # who is it? "NO RESP": an enemy
    save_and_continue $((pace_last + 60))
    echo "$((pace_last + 130)) shot locked.bmp"
    [ -n "$range12" ] || return 0
    act "$range12"; keys "$T" 10 Return # 12 nm: an AIM-120
    echo "$(at $((range12 + 50))) shot fired.bmp"
    act $((pace_last + 500)); keys "$T" 10 Return # five seconds later a second
    [ -n "$blank1" ] || return 0
    act "$blank1"; shifted_2 "$T"; shifted_2 $((T + 20)) # its box blank: back to RWS
    [ -n "$box2" ] || return 0
    act "$box2"; keys "$T" 20 2 2 # the second bomber in the box: locked
    act $((pace_last + 100)); keys "$T" 10 i # "NO RESP"
    save_and_continue $((pace_last + 60))
    [ -n "$range12b" ] || return 0
    act "$range12b"; keys "$T" 10 Return # 12 nm (or at once, nearer): three more AIM-120s, three seconds apart
    act $((pace_last + 300)); keys "$T" 10 Return
    act $((pace_last + 300)); keys "$T" 10 Return
    [ -n "$blank2" ] || return 0
    act "$blank2"; keys "$T" 10 y l # home: the field and its ILS; the autopilot turns for it
    [ -n "$qor8" ] || return 0
    act "$qor8"
    echo "$T shot home.bmp"
    keys "$T" 3 $throttle_idle b # 8/QOR (10 from high up): the throttle to idle, the speed brake out
    [ -n "$slow" ] || return 0
    act "$slow"; keys "$T" 10 g b = = = = = # 250 knots: the gear down, the speed brake in, five steps of throttle
    [ -n "$down" ] || return 0
    [ "$brakes_late" = 0 ] || save_and_continue "$down" # the touchdown
    act $((down + brakes_late)); keys "$T" 5 $ten_down b # on the ground: idle, the wheel brakes
    [ -n "$stopped" ] || return 0
    act "$stopped"
    save_and_continue "$T"
    echo "$((T + 100)) shot landed.bmp"
    keys $((T + 200)) 10 Escape # the pause menu: END MISSION
    keys $((T + 300)) 10 Down Return
    keys $((T + 700)) 10 Return
}

look_plan=plan look_data=$data
find_cue rotate 'speed >= 160' 1500 80                                        # the HUD's speed reads 160
find_cue liftoff 'height > 410' 100 80                                        # the HUD's height leaves the runway's
find_cue climbed 'height >= 1000' 50 80                                       # the HUD's height reads 1,000
# Levelled off (the HUD's height steady, the wings level, the speed picking up): heading south, the
# take-off looped over the top.
find_cue levelled 'speed >= 250 and abs(table.entity_velocity[0][2]) < 5 and abs(pitch) < 3 and abs(hud.ladder_roll_deg) < 5' 50 80
r=$(look_flight look_heading "$levelled" 100 1 '90 < hud.hud_heading_deg < 270') || exit 1
case $r in
    early) reversed=1
           find_cue north 'hud.hud_heading_deg < 3 or hud.hud_heading_deg > 357' 300 80 ;; # the HUD's heading 00
    *) reversed=0 ;;
esac
# Levelled off (and turned back) above 4,500 ft, the way down starts at 10/QOR, not 8: from higher up it
# would come down past the field.
home_nm=8
"$look_plan" >/dev/null
r=$(look_flight look_high $((pace_last > levelled ? pace_last + 300 : levelled + 300)) 100 1 'height > 4500') || exit 1
case $r in early) home_nm=10 ;; esac
find_cue box1 'any(s == 2 and y > 0.125 for s, y, e in tracks)' 50 80         # a contact in the box, 5 nm or more up the page
find_cue range12 'range_nm is not None and range_nm < 12.05' 4500 120          # the HUD's range reads 12.0
find_cue blank1 'not any(s in (3, 4) for s, y, e in tracks)' 3000 150         # the locked (or jamming) target's box gone
find_cue box2 'any(s == 2 and y > 0.125 for s, y, e in tracks)' 50 80
find_cue range12b 'range_nm is not None and range_nm < 12.05' 50 100
find_cue blank2 'not any(s in (3, 4) for s, y, e in tracks)' 1500 150
find_cue qor8 "base == 'QOR' and 0 < steer <= $home_nm" 5000 300               # "8/QOR"
find_cue slow 'speed <= 250' 500 120                                          # the HUD's speed reads 250
find_cue down 'on_ground' 1500 200                                            # the HUD's height stops falling
find_cue stopped 'speed == 0' 300 150                                         # the HUD's speed reads 0

plan >"$work/fly.script"
code=$(e2e_run "$c" fly $((T + 1000)))
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }
# The way down once more, with idle and the wheel brakes 40 s after the touchdown: the jet
# touches down short of the field (or on it), rolling toward it, and still stops inside the 5 nm.
brakes_late=4000 stopped=$((down + 4000 + 4500))
plan >"$work/late.all"
grep -v "^[0-9]* shot " "$work/late.all" >"$work/late.script" # no frames
cp -r "$data" "$work/late"
code=$(e2e_run "$work/late" late $((T + 1000)))
e2e_sane late
[ "$code" = 3 ] || { tail -5 "$work/late.err"; fail "the flight with the brakes late ended with $code, not 3"; }
python3 - "$work/late" <<'PY' || fail "with the wheel brakes 40 s late the jet did not stop inside the field's 5 nm"
import math, sys
from e2e_files import mission_saves, miles_from, saved, ENTITY_TABLE, QOR_FIELD
saves = mission_saves(sys.argv[1])
assert len(saves) == 4, "%d saves, not 4" % len(saves)
def state(save):
    t = saved(save, b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "homeguard", "entity table")
    return t.entity_position[0], t.entity_velocity[0]
p, v = state(saves[2])
ahead = (QOR_FIELD[0] - p.north) * v[0] + (QOR_FIELD[1] - p.east) * v[1]
off = miles_from(QOR_FIELD, p)
# The runway runs 0.8 nm either side of the field's middle.
problems = []
if not (ahead > 0 or off < 0.8):
    problems.append("touched down %.1f nm past the field" % off)
p, v = state(saves[3])
if not (math.hypot(v[0], v[1]) < 2.0 and miles_from(QOR_FIELD, p) < 5.0):
    problems.append("40 s late, the jet at the end: %.0f ft/s, %.1f nm from the field" % (math.hypot(v[0], v[1]), miles_from(QOR_FIELD, p)))
print("homeguard: touched down %.2f nm from the field; with the brakes 40 s late it stopped %.2f nm from it" % (off, miles_from(QOR_FIELD, p)))
if problems:
    sys.exit("homeguard: " + "; ".join(problems))
PY

python3 - "$c" <<'PY' || fail "the pilot did not come home from Homeguard with its goals met as the README promises"
import math, os, sys
from e2e_files import (aircraft_undamaged, at_default_level, launches, miles_from, mission_won, radar_tracks, saved,
                       section, shots_at_pilot, Problems, ENTITY_TABLE,
                       GAME_STATE, HIT_CODES, MISSION_EVENT, NM_FT, OS_PUBLIC, PILOT_FILE_ENTRY, PILOT_FILE_HEAD,
                       QOR_FIELD)
root = sys.argv[1]
problems = Problems()
need = problems.need
# Flown at the level a new pilot has: he can be shot down, his systems damaged.
need(at_default_level(root), "not flown at the default level")
g = GAME_STATE.view(open(os.path.join(root, "qd_exp.dat"), 'rb').read())
need(g.mission_file.split(b'\0')[0] == b'hd:theater\\qor\\guard.msn', "not Homeguard: %r" % g.mission_file)
# The saves: each bomber locked (STT) and answering the IFF question as an enemy.
folder = os.path.join(root, "theater/qor/saved")
saves = [open(os.path.join(folder, n), 'rb').read() for n in sorted(os.listdir(folder))]
need(len(saves) == 3, "%d saves, not 3" % len(saves))
STT = 4
for k, slot in ((0, 1), (1, 2)):
    own = saved(saves[k], b"\nOWNSHIP_SAVE", OS_PUBLIC, "homeguard", "ownship")
    r = own.radar
    tracks = [(t.track_symbol, t.track_entity) for t in radar_tracks(r)]
    need(r.radar_mode == STT and tracks == [(3, slot)], "save %d: radar mode %d, tracks %s" % (k + 1, r.radar_mode, tracks))
    need(b"RESP" in own.panel.ded_line3, "save %d: the IFF answer %r" % (k + 1, own.panel.ded_line3))
# The last save: the jet standing on the ground, within 5 nm of Qor air base, nothing failed.
t = saved(saves[-1], b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "homeguard", "entity table")
own = saved(saves[-1], b"\nOWNSHIP_SAVE", OS_PUBLIC, "homeguard", "ownship")
p, v = t.entity_position[0], t.entity_velocity[0]
off = miles_from(QOR_FIELD, p)
# Standing: the HUD reads 0 knots (a jet on its brakes may still creep at a foot a second).
need(math.hypot(v[0], v[1]) < 2.0 and off < 5.0, "the jet at the end: %.0f ft/s, %.1f nm from the field" % (math.hypot(v[0], v[1]), off))
need(own.panel.gear_down == 1, "the gear not down at the end")
failed = section(saves[-1], b"\nOWNSHIP_SAVE", OS_PUBLIC.size, "homeguard", "ownship")[2301:2316]
need(not any(failed), "systems failed: %s" % failed.hex())
# Both shelters (slots 20 and 21) standing at the end.
need(t.entity_state[20] == 1 and t.entity_state[21] == 1, "the shelters: %d %d" % (t.entity_state[20], t.entity_state[21]))
# The career: the debriefing's success, the pilot alive, the aircraft kept, undamaged and landed.
entry, text, lost = mission_won(root, b"guard.msn")
problems += lost
problems += aircraft_undamaged(entry, saves[-1])
b = open(os.path.join(root, "pilots/qorp0001.plt"), 'rb').read()
need(entry.result.friendly_units == 0, "a friendly was destroyed")
events = [MISSION_EVENT.view(b, PILOT_FILE_HEAD.size + PILOT_FILE_ENTRY.size + k * MISSION_EVENT.size)
          for k in range(min(entry.event_count, 100))]
# Both bombers (slots 1 and 2) destroyed by the pilot's own AIM-120s (model 201).
downed = {e.target_slot for e in events if e.shooter_slot == 0 and e.weapon_model == 201 and e.result_code == 16}
need(downed == {1, 2}, "the bombers downed by the pilot: %s" % sorted(downed))
# No friendly (side 1) hit by anyone, and nothing fired at the pilot: a missile
# that lost its target is logged against target -1, so every enemy launch counts.
friendly_hit = [(e.weapon_model, e.shooter_slot, e.target_slot, e.result_code) for e in events
                if e.target_side == 1 and e.result_code in HIT_CODES]
need(not friendly_hit, "a friendly was hit: %s" % friendly_hit)
at_him = shots_at_pilot(events, saves)
need(not at_him, "shot at the pilot: %s" % "; ".join(at_him))
# Every AIM-120 the README fires: two at the first bomber, three at the second.
fired = launches(events, (201,))
need(len(fired) == 5, "%d AIM-120s fired, not 5" % len(fired))
# Each inside the missile's reach with room both ways: it reaches some 15 nm at the bombers' height
# and needs some 2 nm to arm and steer (the radar page's launch zone).
far = [round(e.range / NM_FT, 1) for e in fired if not 3.0 <= e.range / NM_FT <= 12.5]
need(not far, "AIM-120s fired outside 3 to 12.5 nm: %s" % far)
if problems:
    sys.exit("homeguard: " + "; ".join(problems))
PY
for shot in boxed locked fired home landed; do
    [ -s "$c/$shot.bmp" ] || fail "no $shot.bmp"
done
keep_shots
echo "homeguard: at pace $pace the newcomer downed both bombers, kept the shelters and landed at Qor alive, his jet undamaged"

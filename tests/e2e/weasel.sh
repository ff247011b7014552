#!/usr/bin/env bash
# The Weasel flown as README's How to play tells a newcomer, headless on a
# fresh copy of the demo data: the mission picked from the MISSIONS page's
# active-duty list and flown at the level a new pilot has (the demo's default,
# "Intermediate": the aircraft can be hit, damaged and shot down), some 27,000
# ft up, above the SA-6 batteries' reach.
#  - The start heads at the southern battery: 4 twice selects the AGM-88, r
#    the ground map (GM), t and a have the autopilot steer for waypoint 1,
#    beyond the battery, at military power (\, then -), the time compressed
#    (q four times) until the HUD reads 31 nm (Q four times). Once the battery
#    shows on the ground map as the target of interest with the emitter
#    symbol: 2 locks it (FTT), Enter fires. @ puts the radar back in GM and w
#    steers for waypoint 2, beyond the western battery; once that shows the
#    same way: 2, Enter.
#  - Then y and l: the autopilot turns for Qor. Once it flies straight (the
#    wings level, the heading steady): the throttle at six tenths, the speed
#    brake out, the autopilot off and keypad 8 twice; once the HUD's pitch
#    ladder reads 15 degrees down, keypad 5; at 3,000 ft on the HUD the
#    autopilot levels off; under 260 knots on the KTS dial (indicated
#    airspeed, which the gear's limits count in) the gear down; at 3/QOR (the
#    HUD's whole miles) the autopilot off and the throttle five steps lower,
#    and the jet glides onto the ground before the field; once down (the
#    wheels carry it) idle and the wheel brakes; once it stands (the HUD's
#    speed reads 0), Esc and END MISSION.
# PACE (the fourth argument) is a person's pace (lib.sh: seconds late at every
# action, seedN or wideN). A person watches the HUD, the KTS dial and the
# ground map; the script looks at the game instead: each cue is found by
# lib.sh's find_cue (a look-flight of the flight so far, saved about the cue
# under a second of flight apart), and the person's action comes at the cue
# plus his delay.
# Each HARM destroys its battery 85 times in 100, both 72 in 100, and the
# README's way has no second try. The game draws its chances from a
# generator seeded by the clock as the mission loads (headless, the script's
# tick): the script clicks FLY at the first of a few ticks, 20 apart, at which
# a look-flight sees both batteries fall (the draws depend on the pace too),
# the cues found before the shots moved with it.
# The saves of the flight hold the radar's picture of each battery before its
# shot, the touchdown and the jet standing at the end. The pilot's career file
# must hold the Weasel's entry with the goals met, the two AGM-88s fired and
# both batteries destroyed by them, nothing fired at the pilot (lib's one
# rule), the aircraft kept and undamaged, the landing made, the pilot alive;
# the touchdown on or short of the field and rolling toward it, and the jet
# stopped inside the field's 5 nm. A second flight, the same but with the idle
# and the wheel brakes 40 s after the touchdown, must stop inside them too.
# WEASEL_SHOTS=<folder> keeps the frames as PNG; E2E_LOOK_DEBUG=1 prints each
# look-flight. The flights are open-loop in virtual time and repeat to the
# byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 pace=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${WEASEL_SHOTS:-}" ] || WEASEL_SHOTS="$WEASEL_SHOTS/$pace"
e2e_fresh "weasel (pace $pace)" WEASEL_SHOTS

fly=${WEASEL_FLY_TICK:-1370} # the FLY click (moved on while a battery outlives its HARM)
o=$((fly - 1350))
kp8=("Keypad 8" "Keypad 8")
brakes_late=0 # ticks the idle and the wheel brakes wait after the touchdown cue (the late-brakes flight)

typed() { echo "$1 text $2"; pace_last=$1; } # typed TICK TEXT: Shift keys, typed as text
throttle_down() { printf -- "$1 %.0s" $(seq "$2"); } # throttle_down KEY N: KEY N times

# The cues as the look-flights found them (ticks); the flight is planned as far
# as they are known.
c31= show1= show2= straight= dive15= low= slow= near= down= stopped=

plan() { # the flight's script, as far as its cues are known; each action a person's, late by the pace
    pace_begin "$pace"
    click 600 50 452  # MISSIONS
    click 650 135 400 # active duty
    click 700 160 396 # the Weasel, the third active-duty mission
    click 800 586 439
    click "$fly" 586 439 # FLY
    act $((o + 1910)); keys "$T" 10 4 4 r t a '\' - q q q q # the AGM-88, GM, steering and autopilot, military power, 5x
    [ -n "$c31" ] || return 0
    act "$c31"; echo "$T shot compressed.bmp"; typed "$T" QQQQ # the HUD reads 31 nm to waypoint 1: back to 1x
    # The southern battery: on the ground map as the emitter target of interest
    # (the save before the shot shows what the radar shows), locked, fired at.
    [ -n "$show1" ] || return 0
    act "$show1"; save_and_continue "$T"
    echo "$((T + 75)) shot first_gm.bmp"
    keys $((T + 100)) 20 2 Return
    echo "$((T + 150)) shot first_fired.bmp"
    act $((T + 200)); typed "$T" @; keys $((T + 20)) 10 w # back to GM; the steering to waypoint 2, beyond the western battery
    # The western battery, the same way.
    [ -n "$show2" ] || return 0
    act "$show2"; save_and_continue "$T"
    echo "$((T + 75)) shot second_gm.bmp"
    keys $((T + 100)) 20 2 Return
    act $((pace_last + 200)); keys "$T" 10 y l # then home: the autopilot turns for Qor
    # Once it flies straight for Qor (the wings level, the heading steady): the
    # throttle at six tenths, the speed brake, the autopilot off, the nose
    # down; the stick centred at 15 degrees.
    [ -n "$straight" ] || return 0
    act "$straight"; keys "$T" 5 $(throttle_down - 10) b a "${kp8[@]}"
    [ -n "$dive15" ] || return 0
    act "$dive15"; keys "$T" 5 "Keypad 5"
    echo "$(at $((dive15 + 40))) shot descent.bmp"
    [ -n "$low" ] || return 0
    act "$low"; keys "$T" 10 a # 3,000 ft: the autopilot levels off
    [ -n "$slow" ] || return 0
    act "$slow"; keys "$T" 10 g # under 260 knots on the KTS dial: the gear down
    [ -n "$near" ] || return 0
    act "$near"; echo "$T shot three_out.bmp"; keys "$T" 10 a $(throttle_down - 5) # 3/QOR: the glide, the throttle lower
    [ -n "$down" ] || return 0
    save_and_continue $((pace_last > down ? pace_last + 10 : down)) # the touchdown
    act $((down + brakes_late)); keys "$T" 10 $(throttle_down - 10) b # on the ground: idle, the wheel brakes
    [ -n "$stopped" ] || return 0
    act "$stopped"
    save_and_continue "$T"
    echo "$((T + 100)) shot landed.bmp"
    keys $((T + 200)) 10 Escape
    keys $((T + 300)) 10 Down Return # END MISSION
    end=$((T + 1000))
}

look_plan=plan look_data=$c
find_cue c31 '0 < steer <= 31' 300 150 # the HUD reads 31 nm to waypoint 1 (at 5x)
find_cue show1 'radar.radar_mode == 7 and any(s == 6 and e == 30 for s, y, e in tracks)' 4000 300 # the southern battery, the emitter target of interest
find_cue show2 'radar.radar_mode == 7 and any(s == 6 and e == 31 for s, y, e in tracks)' 2000 300 # the western battery

# Both batteries destroyed? A look-flight from some 30 s after the second shot.
# A later FLY click moves the whole flight by as many ticks: the cues found so
# far hold for it, moved so.
won=
for try in 1 2 3 4 5 6 7 8 9 10; do
    plan >/dev/null
    r=$(look_flight look_dead $((pace_last + 3000)) 600 12 'table.entity_state[30] != 1 and table.entity_state[31] != 1') || exit 1
    case "$r" in after*) ;; *) won=1; break ;; esac
    echo "weasel: FLY at $fly: a battery outlived its HARM; FLY 20 ticks later" >&2
    fly=$((fly + 20)) o=$((o + 20)) c31=$((c31 + 20)) show1=$((show1 + 20)) show2=$((show2 + 20))
done
[ -n "$won" ] || fail "no FLY tick tried lets both HARMs destroy their batteries"

find_cue straight 'abs(hud.ladder_roll_deg) < 0.2 and 180 < hud.hud_heading_deg < 260' 200 100 # turned for Qor, the wings level and the heading steady
find_cue dive15 'pitch <= -15' 200 100 # the pitch ladder's 15 rung below the horizon
find_cue low 'height <= 3000' 8000 300 # 3,000 ft on the HUD
find_cue slow 'panel.panel_ias < 260' 2500 150 # the KTS dial under 260
find_cue near 'base == "QOR" and 0 < steer <= 3' 8000 300 # 3/QOR
find_cue down 'on_ground' 500 150 # the wheels carry it
find_cue stopped 'speed == 0' 500 150 # it stands: the HUD's speed reads 0

plan >"$work/fly.script"
code=$(e2e_run "$c" fly "$end")
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (END MISSION)"; }

# The same flight with the idle and the wheel brakes 40 s after the touchdown:
# it must stop inside the field's 5 nm too (its last save, once it stands).
late="$work/late"
cp -r "$data" "$late"
brakes_late=4000 stopped=$((down + 4000 + 4500))
plan >"$work/late.script"
code=$(e2e_run "$late" late "$end")
e2e_sane late
[ "$code" = 3 ] || { tail -5 "$work/late.err"; fail "the late-brakes flight ended with $code, not 3 (END MISSION)"; }

python3 - "$c" "$late" <<'PY' || fail "the newcomer did not win the Weasel as the README promises"
import math, sys
from e2e_files import (aircraft_undamaged, at_default_level, launches, miles_from, mission_events, mission_saves,
                       mission_won, radar_tracks, saved, shots_at_pilot, Problems, ENTITY_TABLE, OS_PUBLIC, QOR_FIELD,
                       NM_FT)
root, late = sys.argv[1:3]
problems = Problems()
need = problems.need
need(at_default_level(root), "not flown at the default level")

saves = mission_saves(root)
need(len(saves) == 4, "%d saves, not 4" % len(saves))
def look(data):
    return (saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "weasel", "ownship"),
            saved(data, b"BOOKKEEPER_SAVE", ENTITY_TABLE, "weasel", "entities"))
# Before each shot: the battery the emitter target of interest (6) in the ground map (7).
GM, EMITTER_TOI = 7, 6
for k, battery in ((0, 30), (1, 31)):
    if k < len(saves):
        radar = look(saves[k])[0].radar
        tracks = [(t.track_symbol, t.track_entity) for t in radar_tracks(radar)]
        need(radar.radar_mode == GM and (EMITTER_TOI, battery) in tracks,
             "save %d: battery %d not the emitter target of interest in GM: mode %d, tracks %s"
             % (k + 1, battery, radar.radar_mode, tracks))

def touchdown(data, what):
    """The touchdown save: on the ground, the gear down, within 5 nm, on the field or short of it and rolling toward it."""
    own, table = look(data)
    p, v = table.entity_position[0], table.entity_velocity[0]
    off = miles_from(QOR_FIELD, p)
    toward = v[0] * (QOR_FIELD[0] - p.north) + v[1] * (QOR_FIELD[1] - p.east) > 0
    need(own.head.airborne_out == 0 and own.panel.gear_down == 1 and off < 5.0 and (off < 0.85 or toward),
         "%s: on the ground %d, gear %d, %.2f nm from the field, rolling %s it" % (
             what, own.head.airborne_out == 0, own.panel.gear_down, off, "toward" if toward else "away from"))

def stopped(data, what):
    own, table = look(data)
    v = table.entity_velocity[0]
    off = miles_from(QOR_FIELD, table.entity_position[0])
    need(own.panel.gear_down == 1 and off < 5.0 and math.hypot(v[0], v[1]) < 2.0,  # the HUD's 0 knots
         "%s: gear %d, %.2f nm from the field, %.1f ft/s" % (what, own.panel.gear_down, off, math.hypot(v[0], v[1])))

if len(saves) == 4:
    touchdown(saves[2], "the touchdown")
    stopped(saves[3], "at the end")
late_saves = mission_saves(late)
need(len(late_saves) == 4, "the late-brakes flight: %d saves, not 4" % len(late_saves))
if len(late_saves) == 4:
    touchdown(late_saves[2], "the late-brakes flight's touchdown")
    stopped(late_saves[3], "the late-brakes flight 85 s after its touchdown")

entry, text, lost = mission_won(root, b"weasel.msn")
problems += lost
if saves:
    problems += aircraft_undamaged(entry, saves[-1])
need("FRIENDL" not in text, "the debriefing complains: %r" % text)
events = mission_events(root)
# What the README fires: two AGM-88s (model 205), one at each battery, both destroyed by them; nothing else.
harms = launches(events, (205,))
need(len(harms) == 2, "%d AGM-88s fired, not 2" % len(harms))
mine = [(e.weapon_model, e.target_slot, e.result_code) for e in events if e.shooter_slot == 0]
need(len(mine) == 2, "the pilot's launches and releases: %s, not the two AGM-88s" % mine)
need({e.target_slot for e in harms if e.result_code == 16} == {30, 31},
     "the batteries not both destroyed by the AGM-88s: %s" % mine)
at_him = shots_at_pilot(events, saves)
need(not at_him, "shot at the pilot: %s" % "; ".join(at_him))
if problems:
    sys.exit("weasel: " + "; ".join(problems))
PY
for shot in compressed first_gm first_fired second_gm descent three_out landed; do
    [ -s "$c/$shot.bmp" ] || fail "no $shot.bmp"
done
keep_shots
echo "weasel: at pace $pace the newcomer destroyed both batteries with his two HARMs and landed at Qor alive, his jet undamaged"

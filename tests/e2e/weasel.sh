#!/usr/bin/env bash
# The Weasel flown as README's How to play tells a newcomer, headless on a
# fresh copy of the demo data: the mission picked from the MISSIONS page's
# active-duty list and flown at the level a new pilot has (the demo's default,
# "Intermediate": the aircraft can be hit, damaged and shot down), some 27,000
# ft up, above the SA-6 batteries' reach.
#  - The start heads at the southern battery: 4 twice selects the AGM-88, r
#    the ground map (GM), t and a have the autopilot steer for waypoint 1,
#    beyond the battery, at military power (\, then -), the time compressed
#    (q) until the HUD reads 31 nm. Some 20 nm out the battery shows as the
#    target of interest with the emitter symbol: 2 locks it (FTT), Enter
#    fires. @ puts the radar back in GM and w steers for waypoint 2, beyond
#    the western battery, which shows the same way: 2, Enter.
#  - Once that battery is destroyed (the HARM strikes some 45 s after the
#    shot), on until the HUD reads 6 nm to waypoint 2; then y and l turn the
#    autopilot for Qor, the time compressed.
#  - Once straight: the time back to 1, the throttle at six tenths, the speed
#    brake out, the autopilot off, the nose pushed 15 degrees down; at 2,500
#    ft the autopilot levels off; under 260 knots the gear down; at 3 nm (the
#    HUD's whole miles) the autopilot off and the throttle lower, and the
#    aircraft glides onto the level ground before the runway; on the ground
#    idle and the wheel brakes, then END MISSION.
# PACE (the fourth argument) is a person's pace (lib.sh: seconds late at every
# action, or seedN). A person watches the HUD, the ground map and the threat
# scope; the script looks at the game instead: each cue is found by a
# look-flight of the flight so far, saved every second or so about where the
# cue is due (weasel_cue.py reads the saves), and the person's action comes
# at the cue plus his delay. The saves of the flight hold the radar's picture
# of each battery before its shot and the aircraft stopped on the ground at
# the end. The pilot's career file must hold the Weasel's entry with the goals
# met, both batteries destroyed by the pilot's own weapons (two AGM-88s
# fired), no SA-6 fired at him (at him when fired, whether or not it kept
# him as its target), nothing of his hit, the landing made, the pilot alive
# and his aircraft kept. WEASEL_SHOTS=<folder> keeps the frames as PNG;
# WEASEL_DEBUG=1 prints what each look-flight saw. The flights are open-loop
# in virtual time and repeat to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 pace=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${WEASEL_SHOTS:-}" ] || WEASEL_SHOTS="$WEASEL_SHOTS/$pace"
e2e_fresh "weasel (pace $pace)" WEASEL_SHOTS

# The game draws its chances from a generator seeded by the clock as the
# mission loads; headless the clock is the script's tick. Each HARM destroys
# its battery 85 times in 100, both 72 times in 100, and the README's way has
# no second try: the script clicks FLY at the first of a few ticks at which a
# look-flight sees both batteries fall (the draws depend on the pace, too).
fly=${WEASEL_FLY_TICK:-1370}
o=$((fly - 1350))

typed() { echo "$1 text $2"; pace_last=$1; } # typed TICK TEXT: Shift keys, typed as text

# The flight as far as the cues found so far ($dead, $low, $slow, $near,
# $down: the ticks at which a person sees them, each found by a look-flight
# of the flight before it); each action is a person's, late by the pace.
flight() {
    pace_begin "$pace"
    click 600 50 452  # MISSIONS
    click 650 135 400 # active duty
    click 700 160 396 # the Weasel, the third active-duty mission
    click 800 586 439
    click "$fly" 586 439 # FLY
    act $((o + 1910)); keys "$T" 10 4 4 r t a '\' - q q q q # the AGM-88, GM, steering and autopilot, military power, 5x
    start=$T
    [ -n "${c31:-}" ] || return 0
    echo "$(at $((c31 - 10))) shot compressed.bmp"
    act "$c31"; typed "$T" QQQQ # the HUD reads 31 nm to waypoint 1: back to 1x
    slowed=$T
    # The southern battery: shown some 20 nm out (the save before the shot
    # shows what the radar shows), locked, fired at.
    [ -n "${show1:-}" ] || return 0
    act "$show1"; save_and_continue "$T"; keys $((T + 100)) 20 2 Return
    echo "$((T + 75)) shot first_gm.bmp"
    echo "$((T + 150)) shot first_fired.bmp"
    act $((T + 200)); typed "$T" @; keys $((T + 20)) 10 w # back to GM; the steering to waypoint 2, beyond the western battery
    steer2=$T
    # The western battery, the same way.
    [ -n "${show2:-}" ] || return 0
    act "$show2"; save_and_continue "$T"; keys $((T + 100)) 20 2 Return
    echo "$((T + 75)) shot second_gm.bmp"
    shot2=$T
    [ -n "${dead:-}" ] || return 0
    # Its HARM strikes some 45 s later; the battery destroyed leaves the
    # ground map and the threat scope. Flown on until the HUD's distance to
    # waypoint 2 reads 6: home, the time compressed.
    [ -n "${out:-}" ] || return 0
    act "$out"; keys "$T" 10 y l q q q q
    turn=$T
    # Once it flies straight for Qor: 1x, the throttle at six tenths, the
    # speed brake, the autopilot off, the nose down; centred at 15 degrees.
    act $((turn + 950)); typed "$T" QQQQ; keys $((T + 50)) 5 - - - - - - - - - - b a "Keypad 8" "Keypad 8"
    act $((T + 1450)); keys "$T" 5 "Keypad 5"
    echo "$(at $((T + 40))) shot descent.bmp"
    descent=$T
    [ -n "${low:-}" ] || return 0
    act "$low"; keys "$T" 10 a # 2,500 ft: the autopilot levels off
    level=$T
    [ -n "${slow:-}" ] || return 0
    act "$slow"; keys "$T" 10 g # under 265 knots: the gear down
    gear=$T
    [ -n "${near:-}" ] || return 0
    echo "$(at $((near - 50))) shot four_out.bmp"
    act "$near"; keys "$T" 10 a - - - - - # 3/QOR: the glide, the throttle lower
    glide=$T
    [ -n "${down:-}" ] || return 0
    act "$down"; keys "$T" 10 - - - - - - - - - - b # on the ground: idle, the wheel brakes
    save_and_continue $((T + 2500))
    echo "$((T + 2600)) shot landed.bmp"
    keys $((T + 3000)) 10 Escape
    keys $((T + 3100)) 10 Down Return # END MISSION
    end=$((T + 5000))
}

# look NAME WHAT FROM TO STEP: a look-flight of the flight so far, saved
# every STEP ticks from FROM to TO; sets $cue to the tick at which WHAT first
# shows (weasel_cue.py), in the flight without these saves.
look() {
    local name=$1 what=$2 from=$3 to=$4 step=$5 t skip code
    flight >"$work/$name.script"
    skip=$(grep -c " key Escape press" "$work/$name.script")
    look_skip=$skip
    for t in $(seq "$from" "$step" "$to"); do save_and_continue "$t"; done >>"$work/$name.script"
    rm -rf "${work:?}/$name"
    cp -r "$c" "$work/$name"
    code=$(e2e_run "$work/$name" "$name" $((to + 200)))
    # (a look-flight may end early: a descent not levelled off meets the ground)
    cue=$(python3 "$(dirname "$0")/weasel_cue.py" "$work/$name" "$from" "$skip" "$what") || {
        [ -n "${soft:-}" ] && return 1
        fail "$name: no $what"
    }
}

# The game keeps some 30 saves in its folder: a look-flight takes at most 28.
# Each save holds the flight some 60 ticks in the pause menu, so saves STEP
# ticks apart are STEP - 60 ticks of flight apart.

# refine NAME WHAT CUE COARSE: look again every second or so (saves 150 ticks
# apart, some 90 of flight) about CUE, found by saves COARSE ticks apart.
refine() {
    local from=$(($3 - $4 - 200))
    look "$1" "$2" "$from" $((from + 28 * 150)) 150
}

# fine NAME WHAT FROM TO: look coarsely (28 saves), then refine.
fine() {
    local step=$((($4 - $3) / 28))
    look "$1" "$2" "$3" "$4" "$step"
    refine "$1" "$2" "$cue" "$step"
}

won=
c31= show1= show2=
for try in 1 2 3 4 5 6 7 8; do
    # A later FLY click moves the whole flight by as many ticks: the cues
    # found for the first try hold for the next, moved so.
    if [ -z "$c31" ]; then
        flight >/dev/null
        look look0a nm31 $((start + 400)) $((start + 2400)) 150
        c31=$cue
        flight >/dev/null
        look look0b show1 $((slowed + 4500)) $((slowed + 9500)) 150
        show1=$cue
        flight >/dev/null
        look look0c show2 $((steer2 + 2500)) $((steer2 + 8500)) 150
        show2=$cue
    fi
    flight >/dev/null
    # One look-flight shows both whether the batteries fall and, coarsely,
    # when the HUD reads 6 nm to waypoint 2.
    soft=1
    look look1 dead $((shot2 + 3000)) $((shot2 + 3000 + 28 * 650)) 650 && { won=1; break; }
    soft=
    echo "weasel: FLY at $fly: a battery outlived its HARM; FLY 20 ticks later" >&2
    fly=$((fly + 20)) o=$((o + 20)) c31=$((c31 + 20)) show1=$((show1 + 20)) show2=$((show2 + 20))
done
soft=
[ -n "${won:-}" ] || fail "no FLY tick tried lets both HARMs destroy their batteries"
dead=$cue
cue=$(python3 "$(dirname "$0")/weasel_cue.py" "$work/look1" $((shot2 + 3000)) "$look_skip" nm6) ||
    fail "look1: no nm6"
flight >/dev/null
refine look1b nm6 "$cue" 650
out=$cue
flight >/dev/null
fine look2 alt2500 $((descent + 500)) $((descent + 45000))
low=$cue
flight >/dev/null
fine look3 slow $((level + 200)) $((level + 30000))
slow=$cue
flight >/dev/null
fine look4 nm3 $((gear + 200)) $((gear + 60000))
near=$cue
flight >/dev/null
fine look5 down $((glide + 200)) $((glide + 25000))
down=$cue
flight >"$work/fly.script"
code=$(e2e_run "$c" fly "$end")
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (END MISSION)"; }

python3 - "$c" <<'PY' || fail "the newcomer did not win the Weasel as the README promises"
import os, sys
from e2e_files import (at_default_level, miles_from, mission_won, radar_tracks, saved, Problems, ENTITY_TABLE,
                       HIT_CODES, OS_PUBLIC, QOR_FIELD)
root = sys.argv[1]
problems = Problems()
need = problems.need

need(at_default_level(root), "not flown at the default level")

# The saves: each battery the target of interest with the emitter symbol (6)
# before its shot, in the ground map (7), and the aircraft on the ground by Qor.
GM, EMITTER_TOI = 7, 6
folder = os.path.join(root, "theater/qor/saved")
names = sorted(os.listdir(folder))
need(len(names) == 3, "%d saves, not 3" % len(names))
views = []
for name in names:
    data = open(os.path.join(folder, name), 'rb').read()
    views.append((name, saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "weasel", "ownship"),
                  saved(data, b"BOOKKEEPER_SAVE", ENTITY_TABLE, "weasel", "entities")))
for (name, own, _), battery in zip(views, (30, 31)):
    radar = own.radar
    tracks = [(t.track_symbol, t.track_entity) for t in radar_tracks(radar)]
    need(radar.radar_mode == GM and (EMITTER_TOI, battery) in tracks,
         "%s: battery %d not the emitter target of interest in GM: mode %d, tracks %s" % (name, battery, radar.radar_mode, tracks))
if len(views) == 3:
    name, own, entities = views[2]
    p = entities.entity_position[0]
    off = miles_from(QOR_FIELD, p)
    speed = sum(v * v for v in entities.entity_velocity[0]) ** 0.5
    need(own.panel.gear_down == 1 and off < 5.0 and speed < 5.0,
         "%s: gear %d, %.1f nm from Qor, %.0f ft/s" % (name, own.panel.gear_down, off, speed))

entry, text, lost = mission_won(root, b"weasel.msn")
problems += lost
need(entry.result.result == 0, "the aircraft was damaged: result %d" % entry.result.result)
need("FRIENDL" not in text, "the debriefing complains: %r" % text)
events = entry.events[:min(entry.event_count, 100)]
mine = [(e.weapon_model, e.target_slot, e.result_code) for e in events if e.shooter_slot == 0]
need(sum(1 for w, _, _ in mine if w == 205) == 2, "not two AGM-88s fired: %s" % mine)
need({s for w, s, r in mine if r == 16} == {30, 31}, "the batteries not both destroyed by the pilot: %s" % mine)
# A missile that lost its target is logged with target -1: it was fired at him all the same.
sams = [(round(e.launch_time), round(e.range), e.target_slot) for e in events
        if e.shooter_model == 406 and e.target_slot in (0, -1)]
need(not sams, "an SA-6 battery fired at the pilot (time, range in ft): %s" % sams)
hits = [(e.weapon_model, e.shooter_slot, e.result_code) for e in events
        if e.target_slot == 0 and e.result_code in HIT_CODES]
need(not hits, "the pilot was hit: %s" % hits)
if problems:
    sys.exit("weasel: " + "; ".join(problems))
PY
keep_shots
echo "weasel: at pace $pace, the newcomer destroyed both batteries and landed at Qor alive"

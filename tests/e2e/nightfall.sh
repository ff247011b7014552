#!/usr/bin/env bash
# The Nightfall flown headless as README's How to play tells a newcomer: picked
# from the MISSIONS page's active-duty list and flown at the level a new pilot
# has (the demo's default, "Intermediate": the aircraft can be hit, damaged and
# shot down), from the mission's own start on the valley road east of the
# column, heading west at it.
#  - 4 twice (the Mk 20, then the AGM-65), r, @ (GMTI), P twice (10 nm), 6
#    three times (the weapon video), t and a (the autopilot steers down the
#    road for waypoint 1), \ and - four times (three steps under military
#    power: the passes are flown slower, so that the second Maverick of each
#    still finds its vehicle inside the seeker's reach at a person's pace).
#  - Three passes at the column head-on, each with two Mavericks at two of its
#    vehicles: once the column shows in GMTI, 2 locks the nearest (GMTT); at IN
#    RNG, Enter, then @ (GMTI again); once the column shows again, 1 (the next
#    one back along the column), 2, Enter; then y and l (the first time; l
#    alone after): the autopilot turns away for Qor, well outside the guns'
#    mile. At 10/QOR, l and @: the steering goes back to waypoint 1 and the
#    autopilot turns round for the next pass.
#  - Home after the third: l with the throttle fifteen steps further back
#    (-): the autopilot turns for Qor, wings level, while the jet slows and
#    sinks a little. At 8/QOR the gear (g): the jet settles into a steady
#    descent toward the runway and touches down on the level ground some 3
#    nm short of the field; once down, idle (-) and the wheel brakes (b);
#    Esc, END MISSION.
# PACE (the fourth argument) is a person's pace (lib.sh: seconds, or seedN).
# Every key the README ties to a cue (the column showing, IN RNG, NN/QOR, the
# wheels down) is timed from the cue as a look-flight finds it in its saves,
# plus the person's delay: each look-flight flies the same keys as the real
# flight up to that cue, then saves every few ticks (a pause changes nothing
# in the flight).
# The checks: the debriefing's success, the pilot alive, the aircraft kept and
# landed, at least three of the column's six trucks and tanks destroyed by his
# own Mavericks, no friendly hit, no missile shot at him (one that lost its
# target counts too) and no hit on him; the radar's GMTI picture and GMTT lock
# from the look-flights' saves; the jet stopped within 5 nm of the field.
# NIGHTFALL_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 pace=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${NIGHTFALL_SHOTS:-}" ] || NIGHTFALL_SHOTS="$NIGHTFALL_SHOTS/$pace"
e2e_fresh "nightfall (pace $pace)" NIGHTFALL_SHOTS

# the ticks of the cues found so far, in the flight's order (NIGHTFALL_CUES,
# the ticks a run printed, skips the look-flights that found them)
read -r -a cues <<<"${NIGHTFALL_CUES:-}"
pending=  # the cue the script stops at (kind, argument), when not yet found
passes=3

# press TICK STEP KEY...: keys; @ and other Shift signs as text.
press() {
    local t=$1 step=$2 k
    shift 2
    for k in "$@"; do
        case "$k" in
            [A-Z@!#\$]) echo "$t text $k" ;;
            *) echo "$t key $k press" ;;
        esac
        pace_last=$t
        t=$((t + step))
    done
}

# step CUE ARG STEP KEY...: an action the README ties to a cue (show, inrng,
# redraw, qor N, ground); once its cue is known it is pressed the person's
# delay after it, else the script stops there. step now PLANNED STEP KEY...:
# an action planned at a tick.
n=0
step() {
    [ -z "$pending" ] || return 0
    local kind=$1 arg=$2 gap=$3
    shift 3
    if [ "$kind" = now ]; then
        act "$arg"
    elif [ "$n" -lt "${#cues[@]}" ]; then
        act "${cues[$n]}"
        n=$((n + 1))
    else
        pending="$kind $arg"
        return 0
    fi
    press "$T" "$gap" "$@"
}

flight() { # the script up to the first cue not found yet ($pending names it)
    n=0
    pending=
    pace_begin "$pace"
    fly_at_default 424 # Nightfall, the fifth active-duty mission
    step now 1910 10 4 4 r @ P P 6 6 6 t a '\' - - - -  # four steps under full: three under military power
    local pass
    for pass in $(seq 1 $passes); do
        [ "$pass" = 1 ] || step qor 10 30 l @              # at 10/QOR: back for the next pass
        step show $([ "$pass" = 1 ] && echo 0 || echo 2000) 10 2 # the column shows: GMTT on the nearest
        step inrng 0 150 Return @                           # IN RNG: a Maverick; GMTI again
        step redraw 0 150 1 2 Return                        # the column again: the next one, GMTT, a Maverick
        if [ "$pass" = 1 ]; then step now $((pace_last + 100)) 30 y l
        elif [ "$pass" -lt "$passes" ]; then step now $((pace_last + 100)) 30 l
        else step now $((pace_last + 100)) 10 l - - - - - - - - - - - - - - -; fi # home, fifteen steps back
    done
    step qor 8 10 g                                          # at 8/QOR: the gear
    step ground 0 10 - - - - - - - b                         # down: idle, the wheel brakes
}

# look NAME: the flight so far, then saves from just after its last key; sets
# the next cue from them.
look() {
    local from=$((pace_last + 20)) every count kind arg
    read -r kind arg <<<"$pending"
    case "$kind" in
        show) every=180 count=30 && from=$((from + arg)) ;;
        inrng) every=100 count=12 ;;
        redraw) every=100 count=25 ;;
        qor) every=800 count=30 ;;
        ground) every=800 count=30 ;;
    esac
    local i root="$work/look_$1"
    {
        flight
        for i in $(seq 0 $((count - 1))); do save_and_continue $((from + i * every)); done
    } >"$work/look.script"
    rm -rf "$root" && cp -r "$data" "$root"
    local code
    code=$(e2e_run "$root" look $((from + count * every + 100)))
    [ "$code" = 124 ] || { tail -5 "$work/look.err"; fail "look-flight $1 ended with $code"; }
    local tick
    tick=$(python3 - "$root" "$from" "$kind" "$arg" <<'PY'
import math, os, struct, sys
from e2e_files import miles_from, radar_tracks, saved, section, ENTITY_TABLE, OS_PUBLIC, QOR_THRESHOLD_36
root, first, kind, arg = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4])
folder = os.path.join(root, "theater/qor/saved")
rows = []
for name in sorted(os.listdir(folder)):
    data = open(os.path.join(folder, name), 'rb').read()
    table = saved(data, b"BOOKKEEPER_SAVE", ENTITY_TABLE, "nightfall", "entities")
    raw = section(data, b"\nOWNSHIP_SAVE", OS_PUBLIC.size, "nightfall", "ownship")
    own = OS_PUBLIC.view(raw)
    p = table.entity_position[0]
    rows.append((table.mission_time, own, p))
t0 = rows[0][0]
tick = lambda t: first + round((t - t0) * 100)  # no pause in the real flight from the first save on
column = set(range(40, 48))
def seen(own, p):
    r = own.radar
    tracks = {x.track_entity for x in radar_tracks(r)}
    if kind in ("show", "redraw"):
        return r.radar_mode == 9 and bool(tracks & column)
    if kind == "inrng":
        return own.video.seeker_locked == 1 and own.video.in_range == 1
    if kind == "ground":
        return -p.down < 420.0
found = None
if kind == "qor":  # the HUD counts whole miles, cut down: it reads N from N + 1 miles in
    miles = [(t, miles_from(QOR_THRESHOLD_36, p)) for t, own, p in rows]
    for (ta, a), (tb, b) in zip(miles, miles[1:]):
        if a >= arg + 1 > b:
            found = ta + (tb - ta) * (a - arg - 1) / (a - b)
            break
else:
    i = next((i for i, (t, own, p) in enumerate(rows) if seen(own, p)), None)
    if i is not None:
        found = rows[i][0]
print(tick(found) if found is not None else "")
PY
)
    [ -z "${NIGHTFALL_DEBUG:-}" ] || { echo "look $1 ($pending) from $from: cue tick '$tick'" >&2; python3 "$NIGHTFALL_DEBUG" "$root/theater/qor/saved" >&2; }
    [ -n "$tick" ] || fail "look-flight $1 did not find the cue ($pending)"
    cues+=("$tick")
    cp -r "$root/theater/qor/saved" "$work/saves_$1"
    rm -rf "$root"
}

flight >/dev/null
looks=${#cues[@]}
while [ -n "$pending" ]; do
    look "$looks"
    looks=$((looks + 1))
    flight >/dev/null
done
end=$((pace_last + 4000))
{
    flight
    save_and_continue $((end - 200)) # stopped on the ground
    echo "$((end - 100)) shot landed.bmp"
    keys "$end" 10 Escape
    keys $((end + 100)) 10 Down Return # END MISSION
} >"$work/fly.script"
code=$(e2e_run "$c" fly $((end + 2000)))
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (END MISSION)"; }
python3 - "$c" "$work" <<'PY' || fail "the pilot did not come back from the Nightfall with its goals met as the README promises"
import glob, math, os, sys
from e2e_files import (at_default_level, miles_from, mission_won, radar_tracks, saved, shots_at_pilot, Problems,
                       ENTITY_TABLE, HIT_CODES, OS_PUBLIC, QOR_FIELD)
root, work = sys.argv[1], sys.argv[2]
problems = Problems()
need = problems.need
need(at_default_level(root), "not flown at the default level")
entry, text, lost = mission_won(root, b"night.msn")
problems += lost
need(entry.result.friendly_units == 0, "a friendly hit")
events = entry.events[:min(entry.event_count, 100)]
at_me = [(e.shooter_slot, e.shooter_model, e.weapon_model, e.result_code) for e in shots_at_pilot(events)]
need(not at_me, "shots at the pilot (shooter, model, weapon, result): %s" % at_me)
need(not [e for e in events if e.target_slot == 0 and e.result_code in HIT_CODES], "the pilot was hit")
mavericks = [(e.target_slot, e.result_code) for e in events if e.shooter_slot == 0 and e.weapon_model == 204]
killed = {s for s, r in mavericks if r == 16 and 40 <= s <= 45}
need(len(killed) >= 3, "his Mavericks (target, result) %s destroyed only %s of the trucks and tanks" % (mavericks, sorted(killed)))
# The first look-flights' saves: the column in GMTI, then the nearest locked in GMTT.
def radar(folder):
    out = []
    for name in sorted(os.listdir(folder)):
        r = saved(open(os.path.join(folder, name), 'rb').read(), b"\nOWNSHIP_SAVE", OS_PUBLIC, "nightfall", "ownship").radar
        out.append((r.radar_mode, [t.track_entity for t in radar_tracks(r)]))
    return out
column = set(range(40, 48))
if os.path.isdir(os.path.join(work, "saves_1")):  # not with NIGHTFALL_CUES given
    shown = [(m, t) for m, t in radar(os.path.join(work, "saves_0")) if t]
    need(shown and shown[0][0] == 9 and set(shown[0][1]) <= column, "GMTI (9): %s" % shown[:1])
    locked = [(m, t) for m, t in radar(os.path.join(work, "saves_1")) if m == 10]
    need(locked and len(locked[0][1]) == 1 and locked[0][1][0] in column, "GMTT (10): %s" % locked[:1])
# Stopped on the ground within 5 nm of the field.
folder = os.path.join(root, "theater/qor/saved")
last = sorted(os.listdir(folder))[-1]
table = saved(open(os.path.join(folder, last), 'rb').read(), b"BOOKKEEPER_SAVE", ENTITY_TABLE, "nightfall", "entities")
p, v = table.entity_position[0], table.entity_velocity[0]
off = miles_from(QOR_FIELD, p)
need(off < 5.0 and math.hypot(*v) < 5.0, "the jet %.1f nm from the field at %.0f ft/s" % (off, math.hypot(*v)))
if problems:
    sys.exit("nightfall: " + "; ".join(problems))
print("nightfall: Mavericks (target, result) %s; stopped %.1f nm from the field; %s" % (mavericks, off, text[:60]))
PY
keep_shots
echo "nightfall: cues ${cues[*]}"
echo "nightfall: pace $pace, the newcomer stopped the column, met the goals and landed alive"

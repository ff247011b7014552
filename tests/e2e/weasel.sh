#!/usr/bin/env bash
# The Weasel flown as README's How to play tells a newcomer, headless on a
# fresh copy of the demo data: the mission picked from the MISSIONS page's
# active-duty list and flown at the level a new pilot has (the demo's default,
# "Intermediate": the aircraft can be hit, damaged and shot down), some 27,000
# ft up, above the SA-6 batteries' reach.
#  - The start heads at the southern battery: 4 twice selects the AGM-88, r
#    the ground map (GM), t and a have the autopilot steer for waypoint 1,
#    beyond the battery, at military power (\, then -), the time compressed
#    (q) until the HUD reads some 31 nm. About 20 nm out the battery shows as
#    the target of interest with the emitter symbol: 2 locks it (FTT), Enter
#    fires.
#  - @ puts the radar back in GM and w steers for waypoint 2, beyond the
#    western battery, which searches too and shows the same way: 2, Enter,
#    and $ selects the Mk 84, whose release count runs on the lock. If the
#    battery outlives its HARM, the Mk 84 goes as the count goes out; then y
#    and l turn the autopilot for Qor, the time compressed.
#  - Some 36 nm from the field: the time back to 1, the throttle at six
#    tenths, the speed brake out, the autopilot off, the nose pushed 15
#    degrees down; at 2,500 ft the autopilot levels off and the gear goes
#    down; some 3.5 nm out the autopilot off again and the throttle lower,
#    and the aircraft glides onto the level ground before the runway; idle
#    and the wheel brakes, then END MISSION.
# A person watches the HUD; the script looks at the game instead in a first
# flight, the same up to the second shot and saved every few seconds after
# it: whether the battery still stands and when the count goes out. A person
# is slower than a script: LATE (the fourth argument, in seconds) puts every
# key of the flight that much later. The saves of the second flight hold the
# radar's picture of each battery before its shot and the aircraft on the
# ground at the end. The pilot's career file must hold the Weasel's entry with
# the goals met, both batteries destroyed by the pilot's own weapons (two
# AGM-88s fired), no SA-6 fired at him, nothing of his hit, the landing made,
# the pilot alive and his aircraft kept. WEASEL_SHOTS=<folder> keeps the
# frames as PNG. The flights are open-loop in virtual time and repeat to the
# byte; after a change to the flight model the ticks below may need trimming.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 late=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${WEASEL_SHOTS:-}" ] || WEASEL_SHOTS="$WEASEL_SHOTS/late$late"
e2e_fresh "weasel (every key ${late} s late)" WEASEL_SHOTS
d=$((late * 100))

at() { echo $(($1 + d)); }

to_the_second() { # the flight to the second battery's shot, the Mk 84 selected after it
    fly_at_default 396 # Weasel, the third active-duty mission
    keys "$(at 1910)" 10 4 4 r t a '\' - q q q q # the AGM-88, GM, steering and autopilot, military power, 5x
    echo "$(at 2890) shot compressed.bmp"
    echo "$(at 2900) text QQQQ" # the HUD reads some 31 nm to waypoint 1
    # The southern battery: shown some 20 nm out, locked, fired at.
    save_and_continue "$(at 9100)"
    echo "$(at 9175) shot first_gm.bmp"
    keys "$(at 9200)" 20 2 Return
    echo "$(at 9250) shot first_fired.bmp"
    echo "$(at 9400) text @" # back to GM
    keys "$(at 9420)" 10 w   # the steering to waypoint 2, beyond the western battery
    # The western battery, the same way; the Mk 84 selected after the shot.
    save_and_continue "$(at 13650)"
    echo "$(at 13725) shot second_gm.bmp"
    keys "$(at 13812)" 20 2 Return
    echo "$(at 13912) text \$"
}

# A person watches the count on the HUD and the battery's symbol; the script
# looks at them in a first flight, the same to the second battery's shot,
# saved every few seconds from then on: whether the battery still stands, and
# when the Mk 84's count goes out. The flight is the same in both runs up to
# there (a pause changes nothing in it).
{
    to_the_second
    for t in $(seq 16500 500 21000); do save_and_continue "$(at "$t")"; done
    for t in $(seq 21110 110 26000); do save_and_continue "$(at "$t")"; done
} >"$work/look.script"
cp -r "$c" "$work/look"
code=$(e2e_run "$work/look" look $((26100 + d)))
[ "$code" = 124 ] || { tail -5 "$work/look.err"; fail "the first flight ended with $code"; }
read -r release turn < <(python3 - "$work/look" "$(at 16500)" <<'PY'
import os, struct, sys
from e2e_files import ENTITY_TABLE, OS_PUBLIC, saved, section
root, first = sys.argv[1], int(sys.argv[2])
folder = os.path.join(root, "theater/qor/saved")
rows = []
for name in sorted(os.listdir(folder))[2:]:
    data = open(os.path.join(folder, name), 'rb').read()
    entities = saved(data, b"BOOKKEEPER_SAVE", ENTITY_TABLE, "weasel", "entities")
    raw = section(data, b"\nOWNSHIP_SAVE", OS_PUBLIC.size, "weasel", "ownship")
    hud = 448  # the HUD's record in the ownship's section: the release count's lamp at 110, seconds at 111
    rows.append((entities.mission_time, entities.entity_state[31], raw[hud + 110], struct.unpack_from("<i", raw, hud + 111)[0]))
t0 = rows[0][0]
tick = lambda t: first + round((t - t0) * 100)  # no pause in the second flight from the first save on
dead = [t for t, state, on, count in rows if state != 1]
if dead:  # the HARM destroyed it: home at once
    print(0, tick(dead[0]) + 100)
else:  # the count: the whole seconds to the release point; released as it goes out
    marks = [(t + count, t + count + 1) for t, state, on, count in rows if on and count <= 12]
    out = max(a for a, b in marks)
    assert out < min(b for a, b in marks), marks
    print(tick(out) + 15, tick(out) + 165)
PY
)
[ -n "${turn:-}" ] || fail "the first flight did not show the second battery's fate"
{
    to_the_second
    [ "$release" = 0 ] || { keys "$release" 10 Return; echo "$((release + 30)) shot mk84.bmp"; }
    keys "$turn" 10 y l q q q q # home: the ILS steering, 5x
    # Turned for Qor, some 36 nm out: the descent, the nose 15 degrees down.
    echo "$((turn + 900)) text QQQQ"
    keys $((turn + 950)) 5 - - - - - - - - - - b a "Keypad 8" "Keypad 8"
    keys $((turn + 2460)) 5 "Keypad 5"
    echo "$((turn + 2500)) shot descent.bmp"
    keys $((turn + 20472)) 20 a g # 2,500 ft: level off, gear down
    echo "$((turn + 37025)) shot four_out.bmp"
    keys $((turn + 37075)) 10 a - - - - - # some 3.5 nm out: the glide, the throttle lower
    echo "$((turn + 42000)) shot short_final.bmp"
    keys $((turn + 44000)) 10 - - - - - - - - - - b # on the ground: idle, the wheel brakes
    save_and_continue $((turn + 45500))
    echo "$((turn + 45600)) shot landed.bmp"
    keys $((turn + 46000)) 10 Escape
    keys $((turn + 46100)) 10 Down Return # END MISSION
} >"$work/fly.script"
code=$(e2e_run "$c" fly $((turn + 48000)))
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (END MISSION)"; }

python3 - "$c" <<'PY' || fail "the newcomer did not win the Weasel as the README promises"
import os, sys
from e2e_files import at_default_level, mission_won, ENTITY_TABLE, OS_PUBLIC, saved
root = sys.argv[1]
problems = []
need = lambda ok, what: ok or problems.append(what)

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
    tracks = [(t.track_symbol, t.track_entity) for t in radar.radar_tracks[:min(radar.track_count, 40)]]
    need(radar.radar_mode == GM and (EMITTER_TOI, battery) in tracks,
         "%s: battery %d not the emitter target of interest in GM: mode %d, tracks %s" % (name, battery, radar.radar_mode, tracks))
if len(views) == 3:
    name, own, entities = views[2]
    p = entities.entity_position[0]
    off = ((p.north - 531658.75) ** 2 + (p.east - 531658.75) ** 2) ** 0.5 / 6076.1
    need(own.panel.gear_down == 1 and off < 5.0, "%s: gear %d, %.1f nm from Qor" % (name, own.panel.gear_down, off))

entry, text, lost = mission_won(root, b"weasel.msn")
problems += lost
need(entry.result.result == 0, "the aircraft was damaged: result %d" % entry.result.result)
need("FRIENDL" not in text, "the debriefing complains: %r" % text)
events = entry.events[:min(entry.event_count, 100)]
mine = [(e.weapon_model, e.target_slot, e.result_code) for e in events if e.shooter_slot == 0]
need(sum(1 for w, _, _ in mine if w == 205) == 2, "not two AGM-88s fired: %s" % mine)
need({s for w, s, r in mine if r == 16} == {30, 31}, "the batteries not both destroyed by the pilot: %s" % mine)
sams = [(round(e.launch_time), round(e.range)) for e in events if e.shooter_model == 406 and e.target_slot == 0]
need(not sams, "an SA-6 battery fired at the pilot (time, range in ft): %s" % sams)
hits = [(e.weapon_model, e.shooter_slot, e.result_code) for e in events
        if e.target_slot == 0 and e.result_code in (7, 16, 17)]
need(not hits, "the pilot was hit: %s" % hits)
if problems:
    sys.exit("weasel: " + "; ".join(problems))
PY
keep_shots
echo "weasel: every key $late s late, the newcomer destroyed both batteries and landed at Qor alive"

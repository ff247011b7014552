#!/usr/bin/env bash
# The Hammer flown headless as README's How to play tells a newcomer, from the
# mission's start to the landing at Qor: picked from the MISSIONS page's
# active-duty list and flown at the level a new pilot has (the demo's default,
# "Intermediate": the aircraft can be hit, damaged and shot down).
#  - The strike: 4 selects the GBU-10, r turns the radar on in the ground map
#    (GM), t and a have the autopilot steer for the route's first waypoint, the
#    farther hall of the Dera works, at military power (\, then -). The nearer
#    hall lies 8 nm short of it on the same line. Once the halls show, the
#    radar's next mode (2) locks the nearer one (FTT) and hands it to the
#    bomb's seeker; 6 three times brings the weapon video to the right
#    display. At IN RNG Enter releases a GBU-10 and Enter again two seconds
#    later a second on the same hall; @ steps the radar back to GM, 1 makes
#    the farther hall the target once the map is drawn again (within 8 s: the
#    script waits 10), 2 locks it. At its own IN RNG, some
#    50 s after the first, two more GBU-10s go onto it, and y and l turn the
#    autopilot for Qor, away from the SA-6 battery north of the works.
#  - Home, the autopilot on: at 14/QOR the throttle to idle (- 25 times) and
#    the speed brake out (b); below 270 knots the gear down (g), the speed
#    brake in (b) and the throttle five steps up (=): the autopilot holds the
#    height until the jet has slowed to some 140 knots and then lets it settle
#    at some 60 ft a second onto the level ground before the field. Down, idle
#    (- five times) and the wheel brakes (b). Then Esc, END MISSION.
# PACE (the fourth argument) is a person's pace: seconds late at every action,
# or seedN, late by his own 0 to 3 s at each (lib.sh's pace helpers). A person
# keys on what the game shows him: "IN RNG", the miles to Qor on the HUD, the
# speed, the altimeter. The script looks at the game instead, in first flights
# the same as the real one up to the cue and saved every second or so from
# there: each of the five cues is found by its own look-flight, and the action
# follows the cue by the person's delay. The real flight's saves from the pause
# menu hold the radar's modes and tracks, the weapon video and the stores; the
# pilot's career file holds the debriefing: the goals met, both halls
# destroyed by the pilot's GBU-10s, no friendly hit, no SA-6 fired (at him or
# gone astray), nothing at the pilot, the landing made, the pilot alive with
# his aircraft. HAMMER_SHOTS=<folder> keeps the frames as PNG, HAMMER_LOOKS=<folder>
# the look-flights' data folders with their saves. The flights are open-loop
# in virtual time and repeat to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 pace=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${HAMMER_SHOTS:-}" ] || HAMMER_SHOTS="$HAMMER_SHOTS/$pace"
e2e_fresh "hammer (pace $pace)" HAMMER_SHOTS
pace_begin "$pace"

typed() { echo "$1 text $2"; pace_last=$1; } # a Shift key (@), as the game's input script types it

# The cues, each a tick of the real flight: the first IN RNG (the nearer
# hall), the second (the farther), "14" on the HUD's miles to Qor, the speed
# below 270 knots, the wheels down. Each is found by a look-flight (below).
cue=()

# plan K: the real flight's lines to the end of its phase K (0 the start and
# the lock; 1 to 5 the actions at the cues above), in tick order. Each phase's
# check save comes right after its last action, so that no pause lies between
# it and the next cue.
plan() {
    local upto=$1
    {
        pace_begin "$pace"
        fly_at_default 380 # Hammer, the second active-duty mission
        act 1910
        keys "$T" 10 4 r t a '\' - # the GBU-10, GM, the autopilot on the route, military power
        act 2900
        keys "$T" 10 2 6 6 6 # the halls on the ground map: FTT on the nearer, the weapon video
        echo "$(at 3000) shot locked.bmp"
        save_and_continue "$(at 3100)"
        if [ "$upto" -ge 1 ]; then
            act "${cue[1]}"
            echo "$((T - 20)) shot in_range.bmp"
            keys "$T" 10 Return
            act $((cue[1] + 200))
            keys "$T" 10 Return # the second GBU-10 on the same hall
            act $((cue[1] + 400))
            typed "$T" @ # back to GM: the map is drawn again within 8 s
            act $((T + 1000))
            echo "$((T - 20)) shot gm.bmp"
            keys "$T" 10 1 # the farther hall, once the map shows
            act $((T + 200))
            keys "$T" 10 2 # FTT on it
            echo "$((T + 100)) shot second.bmp"
            save_and_continue $((T + 150))
        fi
        if [ "$upto" -ge 2 ]; then
            act "${cue[2]}"
            echo "$((T - 20)) shot in_range2.bmp"
            keys "$T" 10 Return
            act $((cue[2] + 200))
            keys "$T" 10 Return
            act $((cue[2] + 400))
            keys "$T" 10 y l # home
            save_and_continue $((T + 2500))
        fi
        if [ "$upto" -ge 3 ]; then
            act "${cue[3]}"
            echo "$((T - 20)) shot qor.bmp"
            keys "$T" 10 - - - - - - - - - - - - - - - - - - - - - - - - - b # idle, the speed brake
        fi
        if [ "$upto" -ge 4 ]; then
            act "${cue[4]}"
            keys "$T" 10 g b = = = = = # the gear, the speed brake in, five steps of throttle
            echo "$((T + 3000)) shot settle.bmp"
        fi
        if [ "$upto" -ge 5 ]; then
            act "${cue[5]}"
            keys "$T" 10 - - - - - b # on the ground: idle, the wheel brakes
            echo "$((T + 2500)) shot landed.bmp"
            save_and_continue $((T + 3000))
            keys $((T + 3500)) 10 Escape # the pause menu: END MISSION
            echo "$((T + 3550)) shot paused.bmp"
            keys $((T + 3600)) 10 Down Return
            keys $((T + 3900)) 10 Return
            echo "end $((T + 5900))"
        fi
        echo "last $pace_last"
    } | sort -s -n -k1,1
}

# look K: a first flight, the real one to the end of phase K-1, then saved
# every STEP ticks from FROM ticks after that phase's last key (as many saves
# as the pause menu's list still takes); sets cue[K] to the real flight's tick
# of the first save that shows cue K.
look() {
    local n=$1 from=$2 step=$3 lines last saves t
    lines=$(plan $((n - 1)))
    last=$(sed -n 's/^last //p' <<<"$lines")
    saves=$(grep -c " key Escape press" <<<"$lines")
    {
        grep -v "^last \|^end " <<<"$lines"
        for ((t = last + from; saves < 32; t += step, saves++)); do save_and_continue "$t"; done
    } >"$work/look$n.script"
    rm -rf "$work/look"
    cp -r "$data" "$work/look"
    [ -z "${HAMMER_LOOKS:-}" ] || { rm -rf "$HAMMER_LOOKS/$n"; mkdir -p "$HAMMER_LOOKS"; }
    code=$(e2e_run "$work/look" "look$n" $((t + 100)))
    [ "$code" = 124 ] || { tail -5 "$work/look$n.err"; fail "the look-flight for cue $n ended with $code"; }
    cue[n]=$(python3 - "$work/look" "$n" $((last + from)) "$(grep -c " key Escape press" <<<"$lines")" <<'PY'
import os, struct, sys
from e2e_files import radar_tracks, saved, section, ENTITY_TABLE, OS_PUBLIC
root, k, first, skip = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
folder = os.path.join(root, "theater/qor/saved")
FTT = 8
rows = []
for name in sorted(os.listdir(folder))[skip:]:
    data = open(os.path.join(folder, name), 'rb').read()
    table = saved(data, b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "hammer", "entity table")
    own = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "hammer", "ownship")
    raw = section(data, b"\nOWNSHIP_SAVE", OS_PUBLIC.size, "hammer", "ownship")
    radar = own.radar
    tracks = [t.track_entity for t in radar_tracks(radar)]
    hud, panel = 448, 218  # the HUD's miles to the steerpoint at 116; the panel's airspeed at 95
    miles = struct.unpack_from("<i", raw, hud + 116)[0]
    ias = struct.unpack_from("<i", raw, panel + 95)[0]
    video = own.video
    shown = {
        1: video.in_range == 1 and video.seeker_locked == 1 and radar.radar_mode == FTT and tracks == [21],
        2: video.in_range == 1 and video.seeker_locked == 1 and radar.radar_mode == FTT and tracks == [20],
        3: 0 < miles <= 14,
        4: ias < 270,
        5: own.panel.autopilot_on == 0,  # the wheels down: the contact takes the autopilot off
    }[k]
    rows.append((table.mission_time, shown))
t0 = rows[0][0]
seen = [t for t, shown in rows if shown]
if not seen or rows[0][1]:
    sys.exit("cue %d: %s" % (k, "shown at the first save" if seen else "never shown in %.0f s" % (rows[-1][0] - t0)))
print(first + round((seen[0] - t0) * 100))
PY
)
    [ -z "${HAMMER_LOOKS:-}" ] || cp -r "$work/look" "$HAMMER_LOOKS/$n"
    [ -n "${cue[n]}" ] || fail "the look-flight did not find cue $n"
}

look 1 3400 200 # IN RNG on the nearer hall, some 55 s after the lock
look 2 300 200 # IN RNG on the farther hall, some 20 to 35 s after its lock
look 3 8000 300 # 14/QOR, some two minutes after the turn for home
look 4 200 120  # below 270 knots, some 15 s after the throttle
look 5 14000 400 # down, some 3.5 minutes after the gear
lines=$(plan 5)
end=$(sed -n 's/^end //p' <<<"$lines")
grep -v "^last \|^end " <<<"$lines" >"$work/fly.script"
code=$(e2e_run "$c" fly "$end")
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (END MISSION)"; }

python3 - "$c" <<'PY' || fail "the Hammer flown by the README did not end in the success it promises"
import os, sys
from e2e_files import (at_default_level, miles_from, mission_won, radar_tracks, saved, shots_at_pilot, Problems,
                       ENTITY_TABLE, OS_PUBLIC, QOR_FIELD, SURFACE_ENTITY_SAVE)
root = sys.argv[1]
problems = Problems()
need = problems.need

# Flown at the level a new pilot has: he can be shot down, his systems damaged.
need(at_default_level(root), "not flown at the default level")

GM, FTT, GBU_10 = 7, 8, 5
folder = os.path.join(root, "theater/qor/saved")
saves = []
for name in sorted(os.listdir(folder)):
    data = open(os.path.join(folder, name), 'rb').read()
    own = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "hammer", "ownship")
    table = saved(data, b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "hammer", "entity table")
    se = saved(data, b"SURFACE_ENTITY_SAVE", SURFACE_ENTITY_SAVE, "hammer", "surface entities")
    radar = own.radar
    tracks = [(t.track_symbol, t.track_entity) for t in radar_tracks(radar)]
    saves.append((name, own, table, se, radar.radar_mode, tracks))
need(len(saves) == 4, "%d saves, not 4" % len(saves))
if len(saves) == 4:
    # The nearer hall (21) locked and handed to the seeker.
    name, own, table, se, mode, tracks = saves[0]
    need(mode == FTT and tracks == [(2, 21)] and own.video.seeker_locked == 1 and own.mfd_page_right == 6,
         "%s: mode %d, tracks %s, seeker lock %d, page %d" % (name, mode, tracks, own.video.seeker_locked,
                                                             own.mfd_page_right))
    # Two GBU-10s away, then the farther hall (20) locked.
    name, own, table, se, mode, tracks = saves[1]
    need(mode == FTT and tracks == [(2, 20)], "%s: mode %d, tracks %s" % (name, mode, tracks))
    need(sum(s.station_kind == GBU_10 for s in own.stores.stations) == 2, "%s: not two GBU-10s left" % name)
    # On the way home: all four away.
    name, own, table, se, mode, tracks = saves[2]
    need(not any(s.station_kind == GBU_10 for s in own.stores.stations), "%s: a GBU-10 still on board" % name)
    # The SA-6 battery north of the works never guided a missile.
    need(all(s[3].threat_status[30] != 4 for s in saves), "the SA-6 battery guided a missile")
    # Down on the ground in the end, stopped, within 5 nm of the field; both halls down.
    name, own, table, se, mode, tracks = saves[3]
    need(table.entity_state[20] == 0 and table.entity_state[21] == 0,
         "%s: the halls' states %d %d" % (name, table.entity_state[20], table.entity_state[21]))
    p = table.entity_position[0]
    v = table.entity_velocity[0]
    field = miles_from(QOR_FIELD, p)
    need(own.panel.gear_down == 1 and table.entity_state[0] == 1 and -p.down < 500 and field < 5
         and (v[0] ** 2 + v[1] ** 2) ** 0.5 < 1,
         "%s: gear %d, state %d, %.0f ft, %.1f nm from the field, %.0f ft/s" % (
             name, own.panel.gear_down, table.entity_state[0], -p.down, field, (v[0] ** 2 + v[1] ** 2) ** 0.5))

entry, text, lost = mission_won(root, b"hammer.msn")
problems += lost
need(entry.result.result == 0, "the aircraft was damaged: %s" % text)
events = entry.events[:min(entry.event_count, 100)]
mine = [(e.target_slot, e.result_code) for e in events if e.shooter_slot == 0 and e.weapon_model == 206]
need(len(mine) == 4 and (21, 16) in mine and (20, 16) in mine,
     "the GBU-10s' targets and results %s (16: destroyed)" % mine)
friendly = [(e.target_slot, e.weapon_model) for e in events if e.shooter_slot == 0 and e.target_side == 1]
need(not friendly, "the pilot hit a friendly: %s" % friendly)
# A missile that loses its target is logged with target -1: an SA-6 fired at
# the pilot counts, whatever its target at the end.
sams = [(round(e.launch_time), e.target_slot, round(e.range)) for e in events if e.shooter_model == 406]
need(not sams, "an SA-6 battery fired (time, target, range): %s" % sams)
at_me = [(e.shooter_model, e.weapon_model, e.launch_time, e.range) for e in shots_at_pilot(events)]
need(not at_me, "shot at the pilot (shooter, weapon, time, range): %s" % at_me)
if problems:
    sys.exit("hammer: " + "; ".join(problems))
PY
for shot in locked in_range gm second in_range2 qor settle landed paused; do
    [ -s "$c/$shot.bmp" ] || fail "no $shot.bmp"
done
keep_shots
echo "hammer: at pace $pace the newcomer broke both halls of the Dera works, met the goals and landed at Qor"

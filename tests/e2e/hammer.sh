#!/usr/bin/env bash
# The Hammer flown headless as README's How to play tells a newcomer, from the
# mission's start to the landing at Qor: picked from the MISSIONS page's
# active-duty list and flown at the level a new pilot has (the demo's default,
# "Intermediate": the aircraft can be hit, damaged and shot down).
#  - The strike: 4 selects the GBU-10, r turns the radar on in the ground map
#    (GM), t and a have the autopilot steer for the route's first waypoint, the
#    farther hall of the Dera works, at military power (\, then -). The nearer
#    hall lies 8 nm short of it on the same line. Once both halls show on the
#    ground map (the nearer filled), the radar's next mode (2) locks the nearer
#    one (FTT) and hands it to the bomb's seeker; 6 three times brings the
#    weapon video to the right display. At its IN RNG Enter releases a GBU-10,
#    Enter again two seconds later a second on the same hall, and at once
#    after it @ steps the radar back to GM; once both halls show again (the
#    nearer still filled) 1 makes the farther hall the target and 2 locks it.
#    At its own IN RNG two more GBU-10s go onto it, and right after the last
#    y and l turn the autopilot for Qor, away from the SA-6 battery north of
#    the works.
#  - Home, the autopilot on: at 14/QOR the throttle to idle (- 25 times) and
#    the speed brake out (b); below 270 knots on the KTS dial the gear down
#    (g), the speed brake in (b) and the throttle five steps up (=): the
#    autopilot holds the height until the jet has slowed and then lets it
#    settle onto the level ground before the field. Once the A lamp goes out
#    (the wheels down), idle (- five times) and the wheel brakes (b); once the
#    HUD's speed reads 0, Esc, END MISSION.
# PACE (the fourth argument) is a person's pace: seconds late at every action,
# or seedN (wideN), late by his own 0 to 3 (0 to 6) s at each (lib.sh's pace
# helpers). A person keys on what the game shows him: the halls on the ground
# map, "IN RNG", the miles to Qor on the HUD, the KTS dial, the A lamp. The
# script looks at the game instead: each cue is found by a look-flight (lib.sh
# find_cue), the same flight as the real one up to the cue and saved every
# second or so about it, and the action follows the cue by the person's delay.
# HAMMER_BRAKES_LATE=<seconds> puts the idle and the wheel brakes that much
# later after the touchdown (the jet must still stop within the 5 nm).
# The real flight's saves from the pause menu hold the radar's modes and
# tracks, the weapon video, the stores, the touchdown (on or short of the
# field, rolling toward it) and the jet standing with its wheel brakes on
# within 5 nm of the field; the pilot's career file holds the debriefing: the
# goals met, both halls destroyed by the pilot's four GBU-10s, no friendly hit,
# no SA-6 fired, nothing at the pilot (no missile in the log, no gun burst in a
# save), the landing made, the pilot alive with his aircraft kept and
# undamaged.
# HAMMER_SHOTS=<folder> keeps the frames as PNG, HAMMER_KEEP=<folder> the real
# flight's input script as <folder>/PACE.script. The flights are open-loop in
# virtual time and repeat to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 pace=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${HAMMER_SHOTS:-}" ] || HAMMER_SHOTS="$HAMMER_SHOTS/$pace"
e2e_fresh "hammer (pace $pace)" HAMMER_SHOTS
pace_begin "$pace"
brakes_late=$((${HAMMER_BRAKES_LATE:-0} * 100))

typed() { echo "$1 text $2"; pace_last=$1; } # a Shift key (@), as the game's input script types it
throttle_idle=$(printf -- '- %.0s' $(seq 25))

# The cues as the look-flights found them (ticks); the flight is planned as
# far as they are known.
halls= in_range1= halls_again= in_range2= qor14= slow= down= stopped=

plan() { # the flight's script, as far as its cues are known
    pace_begin "$pace"
    fly_at_default 380 # Hammer, the second active-duty mission
    act 1910; keys "$T" 10 4 r t a '\' - # the GBU-10, GM, the autopilot on the route, military power
    [ -n "$halls" ] || return 0
    act "$halls"; keys "$T" 10 2 6 6 6 # the halls on the ground map: FTT on the nearer, the weapon video
    echo "$((pace_last + 100)) shot locked.bmp"
    save_and_continue $((pace_last + 110))
    [ -n "$in_range1" ] || return 0
    act "$in_range1"; echo "$T shot in_range.bmp"; keys "$T" 10 Return # IN RNG: a GBU-10
    act $((in_range1 + 200)); keys "$T" 10 Return # a second or two later the second on the same hall
    act $((pace_last + 100)); typed "$T" @        # at once: the radar back to GM
    [ -n "$halls_again" ] || return 0
    act "$halls_again"; echo "$T shot gm.bmp"; keys "$T" 10 1 # both halls again: the filled symbol to the farther
    act $((pace_last + 100)); keys "$T" 10 2                   # FTT on it
    echo "$((pace_last + 100)) shot second.bmp"
    save_and_continue $((pace_last + 110))
    [ -n "$in_range2" ] || return 0
    act "$in_range2"; echo "$T shot in_range2.bmp"; keys "$T" 10 Return # its own IN RNG: two more
    act $((in_range2 + 200)); keys "$T" 10 Return
    act $((pace_last + 100)); keys "$T" 10 y l # right after the last bomb: home
    save_and_continue $((pace_last + 200))
    [ -n "$qor14" ] || return 0
    act "$qor14"; echo "$T shot qor.bmp"; keys "$T" 5 $throttle_idle b # 14/QOR: idle, the speed brake out
    [ -n "$slow" ] || return 0
    act "$slow"; keys "$T" 10 g b = = = = = # under 270 on the KTS dial: the gear, the speed brake in, five steps
    echo "$((T + 3000)) shot settle.bmp"
    [ -n "$down" ] || return 0
    save_and_continue "$down" # the touchdown, as the A lamp goes out
    act $((down + brakes_late)); keys "$T" 10 - - - - - b # on the ground: idle, the wheel brakes
    [ -n "$stopped" ] || return 0
    act "$stopped"; echo "$T shot landed.bmp"
    save_and_continue $((T + 10))
    keys $((pace_last + 100)) 10 Escape # the pause menu: END MISSION
    echo "$((pace_last + 50)) shot paused.bmp"
    keys $((pace_last + 100)) 10 Down Return
    keys $((pace_last + 300)) 10 Return
}

GM=7 FTT=8
look_plan=plan look_data=$data
find_cue halls "radar.radar_mode == $GM and (2, 21) in [(s, e) for s, y, e in tracks] and 20 in [e for s, y, e in tracks]" 50 80 # both halls on the map, the nearer filled
find_cue in_range1 "video.in_range == 1 and video.seeker_locked == 1 and radar.radar_mode == $FTT and [e for s, y, e in tracks] == [21]" 3000 150 # IN RNG on the nearer
find_cue halls_again "radar.radar_mode == $GM and (2, 21) in [(s, e) for s, y, e in tracks] and 20 in [e for s, y, e in tracks]" 100 80 # the map drawn again
find_cue in_range2 "video.in_range == 1 and video.seeker_locked == 1 and radar.radar_mode == $FTT and [e for s, y, e in tracks] == [20]" 1000 120 # IN RNG on the farther
find_cue qor14 'base == "QOR" and 0 < steer <= 14' 8000 300 # "14/QOR"
find_cue slow 'panel.panel_ias < 270' 500 120                # under 270 on the KTS dial
find_cue down 'panel.autopilot_on == 0' 10000 400            # the A lamp out: the wheels down
find_cue stopped 'speed == 0' 500 150                         # the HUD's speed reads 0

plan >"$work/fly.script"
[ -z "${HAMMER_KEEP:-}" ] || cp "$work/fly.script" "$HAMMER_KEEP/$pace.script"
code=$(e2e_run "$c" fly $((pace_last + 1000)))
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (END MISSION)"; }

python3 - "$c" <<'PY' || fail "the Hammer flown by the README did not end in the success it promises"
import math, sys
from e2e_files import (aircraft_undamaged, at_default_level, launches, miles_from, mission_events, mission_saves,
                       mission_won, radar_tracks, saved, shots_at_pilot, Problems, ENTITY_TABLE, OS_PUBLIC, QOR_FIELD,
                       SURFACE_ENTITY_SAVE)
root = sys.argv[1]
problems = Problems()
need = problems.need

# Flown at the level a new pilot has: he can be shot down, his systems damaged.
need(at_default_level(root), "not flown at the default level")

GM, FTT, GBU_10, GBU_10_MODEL, SA_6_MODEL = 7, 8, 5, 206, 406
NEARER, FARTHER, SA_6_SITE = 21, 20, 30
datas = mission_saves(root)
saves = []
for k, data in enumerate(datas):
    own = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "hammer", "ownship")
    table = saved(data, b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "hammer", "entity table")
    se = saved(data, b"SURFACE_ENTITY_SAVE", SURFACE_ENTITY_SAVE, "hammer", "surface entities")
    tracks = [(t.track_symbol, t.track_entity) for t in radar_tracks(own.radar)]
    saves.append(("save %d" % (k + 1), own, table, se, own.radar.radar_mode, tracks))
need(len(saves) == 5, "%d saves, not 5" % len(saves))
if len(saves) == 5:
    # The nearer hall locked and handed to the seeker, the video on the right display.
    name, own, table, se, mode, tracks = saves[0]
    need(mode == FTT and tracks == [(2, NEARER)] and own.video.seeker_locked == 1 and own.mfd_page_right == 6,
         "%s: mode %d, tracks %s, seeker lock %d, page %d" % (name, mode, tracks, own.video.seeker_locked,
                                                             own.mfd_page_right))
    # Two GBU-10s away, then the farther hall locked.
    name, own, table, se, mode, tracks = saves[1]
    need(mode == FTT and tracks == [(2, FARTHER)], "%s: mode %d, tracks %s" % (name, mode, tracks))
    need(sum(s.station_count for s in own.stores.stations if s.station_kind == GBU_10) == 2,
         "%s: not two GBU-10s left" % name)
    # On the way home: all four away.
    name, own, table, se, mode, tracks = saves[2]
    need(not any(s.station_kind == GBU_10 and s.station_count > 0 for s in own.stores.stations),
         "%s: a GBU-10 still on board" % name)
    # The touchdown: on the ground within 5 nm of the field, on it (within a mile of its middle, the
    # runway's half-length) or short of it, rolling toward it.
    name, own, table, se, mode, tracks = saves[3]
    p, v = table.entity_position[0], table.entity_velocity[0]
    field = miles_from(QOR_FIELD, p)
    toward = v[0] * (QOR_FIELD[0] - p.north) + v[1] * (QOR_FIELD[1] - p.east) > 0
    need(own.head.airborne_out == 0 and own.panel.gear_down == 1 and field < 5 and (field < 1 or toward),
         "%s, the touchdown: airborne %d, gear %d, %.1f nm from the field, %s it" % (
             name, own.head.airborne_out, own.panel.gear_down, field, "rolling toward" if toward else "past"))
    # The SA-6 battery north of the works never guided a missile.
    need(all(s[3].threat_status[SA_6_SITE] != 4 for s in saves), "the SA-6 battery guided a missile")
    # Stopped on the ground in the end, within 5 nm of the field; both halls down.
    name, own, table, se, mode, tracks = saves[4]
    need(table.entity_state[FARTHER] == 0 and table.entity_state[NEARER] == 0,  # destroyed: out of play
         "%s: the halls' states %d %d" % (name, table.entity_state[FARTHER], table.entity_state[NEARER]))
    p, v = table.entity_position[0], table.entity_velocity[0]
    field = miles_from(QOR_FIELD, p)
    need(own.panel.gear_down == 1 and own.panel.brake_lamp == 1 and table.entity_state[0] == 1 and field < 5
         and math.hypot(v[0], v[1]) < 1, "%s: gear %d, wheel brakes %d, state %d, %.1f nm from the field, %.0f ft/s" % (
             name, own.panel.gear_down, own.panel.brake_lamp, table.entity_state[0], field, math.hypot(v[0], v[1])))

entry, text, lost = mission_won(root, b"hammer.msn")
problems += lost
if datas:
    problems += aircraft_undamaged(entry, datas[-1])
events = mission_events(root)
# The README's four GBU-10s: two at each hall, and each hall destroyed by one.
mine = [(e.target_slot, e.result_code) for e in launches(events, (GBU_10_MODEL,))]
need(sorted(t for t, r in mine) == [FARTHER, FARTHER, NEARER, NEARER] and (NEARER, 16) in mine
     and (FARTHER, 16) in mine, "the GBU-10s' targets and results %s (16: destroyed)" % mine)
need(entry.result.friendly_units == 0, "a friendly was destroyed")
friendly = [(e.target_slot, e.weapon_model) for e in events if e.shooter_slot == 0 and e.target_side == 1]
need(not friendly, "the pilot hit a friendly: %s" % friendly)
# A missile that loses its target is logged with target -1: an SA-6 fired at
# the pilot counts, whatever its target at the end.
sams = [(round(e.launch_time), e.target_slot, round(e.range)) for e in events if e.shooter_model == SA_6_MODEL]
need(not sams, "an SA-6 battery fired (time, target, range): %s" % sams)
at_him = shots_at_pilot(events, datas)
need(not at_him, "shot at the pilot: %s" % "; ".join(at_him))
if problems:
    sys.exit("hammer: " + "; ".join(problems))
PY
for shot in locked in_range gm second in_range2 qor settle landed paused; do
    [ -s "$c/$shot.bmp" ] || fail "no $shot.bmp"
done
keep_shots
echo "hammer: at pace $pace the newcomer broke both halls of the Dera works, met the goals and landed at Qor"

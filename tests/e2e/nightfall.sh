#!/usr/bin/env bash
# The Nightfall flown headless as README's How to play tells a newcomer: picked
# from the MISSIONS page's active-duty list and flown at the level a new pilot
# has (the demo's default, "Intermediate": the aircraft can be hit, damaged and
# shot down), from the mission's own start south-east of the column, heading
# north. The Mk 20 selected (4), the radar on (r) in the ground map, the
# moving-target indicator (@, GMTI) at the 10 nm scale (P twice); the steering
# and the autopilot (t, a) turn the jet west for waypoint 1 on the valley road,
# where the column drives east toward it, at military power (\, then -). GMTI
# shows the column some 5 nm ahead; the next mode (2, GMTT) locks the nearest
# vehicle, the gun at its head, and the HUD counts the seconds to the release
# point: as the count reaches 0 the four Mk 20 go in quick succession (Enter
# four times) and open along the column, and y and l turn the autopilot for Qor
# at once, 15 nm from the SA-6 battery west of the column, out of its reach.
# Home: the throttle back, the speed brake, the autopilot off and the nose down
# two steps; at 3,500 ft the stick centred and the autopilot on again, which
# levels off; at 7 nm from Qor the gear down, the autopilot off and the throttle
# back, and the jet settles onto the level ground short of the field. Then Esc
# and END MISSION.
# A person is slower than a script: LATE (the fourth argument, in seconds: 0 to
# 6) puts every key after the flight starts that much later. The start heads
# across the line to the column, so that the later turn puts the jet on the
# same line to waypoint 1, only later, while the column has driven on only a
# few feet a second: the keys find it where they expect it at every pace.
# The saves from the pause menu hold the radar and the column; the pilot's
# career file holds the debriefing: the success, the pilot alive, the aircraft
# kept and landed, four Mk 20 released and at least three of the column's six
# trucks and tanks destroyed, no SA-6 shot at him and no hit on him.
# NIGHTFALL_SHOTS=<folder> keeps the frames as PNG, NIGHTFALL_SAVES=<folder> the
# saves. The flight is open-loop in virtual time and repeats to the byte; after
# a change to the flight model NIGHTFALL_RELEASE, _LEVEL, _GEAR and _END (ticks)
# try other times for the release, the level-off, the gear and the end.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 late=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${NIGHTFALL_SHOTS:-}" ] || NIGHTFALL_SHOTS="$NIGHTFALL_SHOTS/late$late"
e2e_fresh "nightfall (${late} s late)" NIGHTFALL_SHOTS
d=$((late * 100))

end_flight() { keys "$1" 10 Escape && keys $(($1 + 100)) 10 Down Return; } # END MISSION

release=${NIGHTFALL_RELEASE:-7510}
level=${NIGHTFALL_LEVEL:-13750}
gear=${NIGHTFALL_GEAR:-19500}
end=${NIGHTFALL_END:-34000}
{
    fly_at_default 424 # Nightfall, the fifth active-duty mission
    keys $((1910 + d)) 10 4 r # the Mk 20; the radar on, in the ground map
    echo "$((1930 + d)) text @PP" # the moving-target indicator, its range scale halved twice: 10 nm
    keys $((1960 + d)) 10 t a '\' - # steering and autopilot: west for waypoint 1; military power
    save_and_continue $((5000 + d)) # the column in GMTI, some 5 nm ahead
    echo "$((5075 + d)) shot gmti.bmp"
    keys $((5100 + d)) 10 2 # GMTT on the nearest vehicle
    save_and_continue $((7000 + d)) # locked; the HUD counts to the release point
    echo "$((7075 + d)) shot count.bmp"
    keys $((release + d)) 70 Return Return Return Return # at the count's 0, the four Mk 20 in quick succession
    keys $((release + 300 + d)) 10 y l             # home: the autopilot turns for Qor
    save_and_continue $((10500 + d)) # the bombs down, the jet on its way home
    echo "$((10575 + d)) shot home.bmp"
    keys $((11200 + d)) 10 - - - - - - - - - - b a # throttle back, the speed brake, the autopilot off
    keys $((11330 + d)) 10 "Keypad 8" "Keypad 8"    # the nose down
    keys $((level + d)) 10 "Keypad 5" a             # at 3,500 ft the stick centred; the autopilot levels off
    save_and_continue $((level + 700 + d))
    keys $((gear + d)) 10 g # at 7 nm from Qor the gear down
    keys $((gear + 300 + d)) 10 a - - - - # the autopilot off, the throttle back: a slow glide onto the level ground
    echo "$((gear + 500 + d)) shot glide.bmp"
    for t in $(seq $((gear + 1000)) 1000 $((end - 400))); do save_and_continue $((t + d)); done
    echo "$((end - 100 + d)) shot landed.bmp"
    end_flight $((end + d))
} >"$work/fly.script"
code=$(e2e_run "$c" fly $((end + d + 2000)))
e2e_sane fly
[ -z "${NIGHTFALL_SAVES:-}" ] || { mkdir -p "$NIGHTFALL_SAVES" && cp "$c"/theater/qor/saved/* "$NIGHTFALL_SAVES"/; }
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (END MISSION)"; }
python3 - "$c" <<'PY' || fail "the pilot did not come back from the Nightfall with its goals met as the README promises"
import os, sys
from e2e_files import (at_default_level, mission_won, ENTITY_TABLE, OS_PUBLIC, saved)
root = sys.argv[1]
problems = []
need = lambda ok, what: ok or problems.append(what)
need(at_default_level(root), "not flown at the default level")
entry, text, lost = mission_won(root, b"night.msn")
problems += lost
need(entry.result.friendly_units == 0, "a friendly hit")
events = entry.events[:min(entry.event_count, 100)]
need(not [e for e in events if e.shooter_model == 406], "an SA-6 battery fired at the pilot")
need(not [e for e in events if e.target_slot == 0 and e.result_code in (7, 16, 17)], "the pilot was hit")
mk20 = [e for e in events if e.shooter_slot == 0 and e.weapon_model == 209]
need(len(mk20) == 4, "%d Mk 20 released, not 4" % len(mk20))
# The column from the saves: GMTI finds it ahead, GMTT locks a vehicle of it;
# after the bombs at least three of its six trucks and tanks are gone.
folder = os.path.join(root, "theater/qor/saved")
saves = [open(os.path.join(folder, n), 'rb').read() for n in sorted(os.listdir(folder))]
column = set(range(40, 48))
radar = saved(saves[0], b"\nOWNSHIP_SAVE", OS_PUBLIC, "nightfall", "ownship").radar
tracks = {r.track_entity for r in radar.radar_tracks[:min(radar.track_count, 40)]}
need(radar.radar_mode == 9 and tracks and tracks <= column, "GMTI (9): mode %d, tracks %s" % (radar.radar_mode, tracks))
radar = saved(saves[1], b"\nOWNSHIP_SAVE", OS_PUBLIC, "nightfall", "ownship").radar
tracks = [r.track_entity for r in radar.radar_tracks[:min(radar.track_count, 40)]]
need(radar.radar_mode == 10 and len(tracks) == 1 and tracks[0] in column, "GMTT (10): mode %d, tracks %s" % (radar.radar_mode, tracks))
states = saved(saves[2], b"BOOKKEEPER_SAVE", ENTITY_TABLE, "nightfall", "entities").entity_state
gone = [s for s in range(40, 46) if states[s] != 1]
need(len(gone) >= 3, "only %s of the priority targets destroyed" % gone)
if problems:
    sys.exit("nightfall: " + "; ".join(problems))
print("nightfall: targets destroyed %s; %s" % (gone, text[:60]))
PY
keep_shots
echo "nightfall: $late s late, the newcomer stopped the column, met the goals and landed alive"

#!/usr/bin/env bash
# The Hammer flown headless on a fresh copy of the demo data: picked from the
# MISSIONS page's active-duty list, at the Rookie difficulty (no damage). On
# the way to the Dera works the pilot selects the air-to-ground stores (4),
# turns the radar on (r: the ground map, GM), has the autopilot hold the
# height (a) and compresses time; the ground map finds the works' buildings
# and makes the nearest the target of interest, and the radar's next mode (2)
# locks it (FTT). Meanwhile a pair of F-15s comes home to Qor: the leader
# flies the landing pattern of runway 36 and its wingman, in formation on it,
# follows it down. The state is saved from the pause menu on the way; the
# saves show the radar's mode, tracks and lock, and the pair close together in
# the air, then both down on runway 36 and taxiing on the field. The allied
# view looks at them there.
# STRIKE_SHOTS=<folder> keeps the frames as PNG.
# The flight is open-loop in virtual time and repeats to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_fresh strike STRIKE_SHOTS

{
    click 600 50 452          # MISSIONS
    click 650 135 400         # active duty
    click 700 160 380         # its second mission: Hammer
    echo "750 shot missions.bmp"
    click 800 586 439
    click 1100 305 412        # DIFFICULTY
    click 1150 510 402        # Rookie: no damage
    click 1250 586 439
    click 1350 586 439        # FLY: the flight starts about 550 ticks later
    keys 1910 10 a 4 r q q q q  # height hold, the ground stores, radar on (GM), time five times
    for t in 2600 3000 3400; do save_and_continue "$t"; done
    echo "3480 shot gm.bmp"
    keys 3500 10 2            # the next mode: FTT on the target of interest
    echo "3530 shot ftt.bmp"
    save_and_continue 3600
    # The pair lands some six and a half minutes into the flight.
    for t in $(seq 9000 500 13000); do save_and_continue "$t"; done
    echo "13200 key F7 press"     # the allied view: the wingman, then the pair
    echo "13310 key Insert press"
    echo "13400 shot pair.bmp"
    echo "13500 quit"
} >"$work/fly.script"
e2e_fly "$c" fly 15000

python3 - "$c/theater/qor/saved" <<'PY' || fail "the saves do not show the radar's lock and the pair's landing"
import math, os, sys
from e2e_files import ENTITY_TABLE, OS_PUBLIC, saved
works = {20, 21, 22, 23}                       # the Dera works' buildings
lead, wing = 3, 4                              # the F-15 pair
rw_north, rw_east, rw_length, rw_width = 526658.75, 531658.75, 10000.0, 150.0
saves = sorted(os.listdir(sys.argv[1]))
assert len(saves) == 13, "%d saves" % len(saves)
landed = None
for n, name in enumerate(saves):
    data = open(os.path.join(sys.argv[1], name), 'rb').read()
    t = saved(data, b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "strike", "entity table")
    state = t.entity_state
    pos = [(p.north, p.east, p.down) for p in t.entity_position]
    radar = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "strike", "ownship").radar
    mode, count = radar.radar_mode, radar.track_count
    tracks = [(r.track_symbol, r.track_entity) for r in radar.radar_tracks[:min(count, 40)]]
    if n < 4:
        # GM (7) in the first saves, FTT (8) once locked; a building of the
        # works, 23 nm off, is the target of interest (symbol 2) from the
        # third save on.
        assert mode == (7 if n < 3 else 8), "%s: radar mode %d" % (name, mode)
        if n >= 2:
            assert any(e in works and s == 2 for s, e in tracks), "%s: tracks %s" % (name, tracks)
        # The pair in formation on the way home, within 2,000 ft of each other.
        d = math.dist(pos[lead][:2], pos[wing][:2])
        assert d < 2000, "%s: the pair %.0f ft apart" % (name, d)
    on_runway = all(abs(pos[s][1] - rw_east) < rw_width / 2 and rw_north < pos[s][0] < rw_north + rw_length
                    and -pos[s][2] < 420 and state[s] == 1 for s in (lead, wing))
    if on_runway and landed is None:
        landed = name
    # Once down they stay on the field: rolled out, they taxi back along the
    # taxi line 500 ft east of the runway to line up again.
    on_field = all(abs(pos[s][1] - rw_east) < 600 and rw_north - 200 < pos[s][0] < rw_north + rw_length
                   and -pos[s][2] < 420 for s in (lead, wing))
    if landed is not None:
        assert on_field, "%s: the pair left the field: %s %s" % (name, pos[lead], pos[wing])
assert landed is not None and landed != saves[0], "the pair never stood on runway 36"
print("landed by", landed)
PY
[ -s "$c/pair.bmp" ] || fail "no pair.bmp"
keep_shots
exit 0

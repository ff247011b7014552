#!/usr/bin/env bash
# The air-to-ground radar flown headless against the ships and vehicles of two
# demo missions, each picked from the MISSIONS page and flown at the Rookie
# level (no damage):
#  - Tide, from its own start 23 nm north of the convoy, heading south: the
#    radar on (r) and the ground stores (4) give the ground map (GM), which
#    finds the four ships sailing across its beam; the next mode (2) is
#    fixed-target track (FTT) on the nearest of them.
#  - Nightfall, started on the valley road 6 nm east of the column and flying
#    west at it: GM, then two mode steps (FTT with no target, then the ground
#    moving-target indicator, GMTI), which finds the vehicles driving toward the
#    aircraft; one step more is ground moving-target track (GMTT) on the nearest.
# The saves from the pause menu hold the radar page's record: the mode, the
# tracks' entities and the locked target's range. GROUNDRADAR_SHOTS=<folder>
# keeps the frames (the radar on the left display) as PNG.
set -uo pipefail
game=$1
data=$2
bmp2png=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_begin groundradar
keep_shots() {
    [ -z "${GROUNDRADAR_SHOTS:-}" ] || { e2e_pngs "$work/tide" "$GROUNDRADAR_SHOTS" "$bmp2png" &&
        e2e_pngs "$work/night" "$GROUNDRADAR_SHOTS" "$bmp2png"; }
}
e2e_on_fail=keep_shots

# ---- Tide: the ground map and fixed-target track on the ships.
cp -r "$data" "$work/tide"
{
    fly_from_page 410         # Tide, the fourth active-duty mission
    keys 1910 10 r 4          # radar on; the ground stores: GM
    for t in 3100 3500; do save_and_continue "$t"; done
    echo "3580 shot gm.bmp"
    keys 3600 10 2            # FTT on the target of interest
    save_and_continue 3700
    echo "3780 shot ftt.bmp"
    echo "3800 quit"
} >"$work/tide.script"
e2e_fly "$work/tide" tide 5000

# ---- Nightfall: the moving-target modes on the column.
cp -r "$data" "$work/night"
python3 - "$work/night/theater/qor/night.own" <<'PY'
import sys
from e2e_files import own_file_set
own_file_set(sys.argv[1], speed=450.0, height=3000.0,    # 450 ft/s at 3000 ft
             north=531658.75, east=463000.0,             # on the road, 6 nm east of the column
             angles=(270.0, 0.0, 0.0))                   # heading west
PY
{
    fly_from_page 424         # Nightfall, the fifth
    keys 1910 10 a 4 r 2 2    # height hold; the ground stores, radar on; FTT, then GMTI
    for t in 3000 4600; do save_and_continue "$t"; done
    echo "4680 shot gmti.bmp"
    keys 4700 10 2            # GMTT on the target of interest
    save_and_continue 4900
    echo "4980 shot gmtt.bmp"
    echo "5000 quit"
} >"$work/night.script"
e2e_fly "$work/night" night 6000

python3 - "$work/tide/theater/qor/saved" "$work/night/theater/qor/saved" <<'PY' || { keep_shots; fail "the ground radar did not find, track and lock as the keys asked"; }
import os, sys
from e2e_files import OS_PUBLIC, saved

def radar_pages(folder):
    pages = []
    for name in sorted(os.listdir(folder)):
        data = open(os.path.join(folder, name), 'rb').read()
        radar = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "groundradar", "ownship").radar
        tracks = [(r.track_symbol, r.track_entity) for r in radar.radar_tracks[:min(radar.track_count, 40)]]
        pages.append((name, radar.radar_mode, tracks, radar.range_shown, radar.toi_range))
    return pages

def check(pages, modes, targets, found, locked_range):
    assert len(pages) == len(modes), "%d saves" % len(pages)
    for (name, mode, tracks, shown, rng), want in zip(pages, modes):
        print(name, "mode", mode, "tracks", tracks, "range %.1f nm" % rng if shown else "")
        assert mode == want, "%s: mode %d, not %d" % (name, mode, want)
        assert all(e in targets for _, e in tracks), "%s: a track that is no target: %s" % (name, tracks)
    name, mode, tracks, shown, rng = pages[-2]
    assert len(tracks) >= found, "%s: %d tracks, not %d" % (name, len(tracks), found)
    assert any(s in (2, 6) for s, _ in tracks), "%s: no target of interest" % name
    name, mode, tracks, shown, rng = pages[-1]
    assert len(tracks) == 1 and tracks[0][1] in targets, "%s: locked on %s" % (name, tracks)
    assert shown == 1 and locked_range[0] < rng < locked_range[1], "%s: range %.1f nm" % (name, rng)

ships, column = {40, 41, 42, 43}, set(range(40, 48))
check(radar_pages(sys.argv[1]), [7, 7, 8], ships, 4, (20.0, 27.0))
check(radar_pages(sys.argv[2]), [9, 9, 10], column, 4, (1.0, 6.0))
PY
for shot in tide/gm tide/ftt night/gmti night/gmtt; do [ -s "$work/$shot.bmp" ] || fail "no $shot.bmp"; done
keep_shots
echo "groundradar: GM and FTT on the Tide's ships, GMTI and GMTT on the Nightfall column"

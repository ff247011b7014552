#!/usr/bin/env bash
# The README's air-to-ground steps, flown headless as a player flies them:
# each mission picked from the MISSIONS page's active-duty list at the Rookie
# level (no damage), from the mission's own start.
#  - Hammer: 4 twice selects the GBU-10, r turns the radar on in the ground map
#    (GM), which finds the Dera works' halls and makes the nearest the target
#    of interest; t, a and w have the autopilot steer for the route's second
#    waypoint, the works, at military power (\, then -), the time compressed
#    (q) on the way. About 11 nm out the radar's next mode (2) locks the hall
#    (FTT) and hands it to the bomb's seeker; 6 brings the weapon video to the
#    right display, Q puts the time back. The video shows LOCK, then IN RNG
#    some 5 nm out: Enter releases, and the bomb glides onto the hall.
#  - Weasel: the start turned 12 degrees right, at the southern SA-6 battery
#    (the turn a pilot makes first); 4 selects the AGM-88, r the ground map,
#    a holds the height. The early-warning radar, seen first, is the target of
#    interest; once the battery shows too (about 5.5 nm out), 1 makes it the
#    target, 2 locks it, Enter fires, and the HARM rides its radar home.
# The saves from the pause menu hold the radar, the weapon video and the
# scorekeeper's log of each shot. GROUND_ATTACK_SHOTS=<folder> keeps the
# frames as PNG. The flights are open-loop in virtual time and repeat to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_begin ground_attack
keep_shots() {
    [ -z "${GROUND_ATTACK_SHOTS:-}" ] || { e2e_pngs "$work/hammer" "$GROUND_ATTACK_SHOTS" "$bmp2png" &&
        e2e_pngs "$work/weasel" "$GROUND_ATTACK_SHOTS" "$bmp2png"; }
}
e2e_on_fail=keep_shots

# ---- Hammer: a GBU-10 on the nearer factory hall.
cp -r "$data" "$work/hammer"
{
    fly_from_page 380         # Hammer, the second active-duty mission
    keys 1910 10 4 4 r t a w '\' - q q q q
    for t in 2400 4000; do save_and_continue "$t"; done
    keys 4900 10 2 6 6 6      # FTT; the right display to the weapon video
    echo "4950 text QQQQ"
    save_and_continue 9300
    echo "9375 shot hammer_in_range.bmp"
    echo "9500 key Return press"
    save_and_continue 10500   # the bomb on its way
    echo "10575 shot hammer_glide.bmp"
    save_and_continue 14500   # the hall hit
    echo "14600 quit"
} >"$work/hammer.script"
e2e_fly "$work/hammer" hammer 15000

# ---- Weasel: an AGM-88 on the southern SA-6 battery.
cp -r "$data" "$work/weasel"
python3 - "$work/weasel/theater/qor/weasel.own" <<'PY'
import sys
from e2e_files import own_file_set
own_file_set(sys.argv[1], angles=(72.0, 0.0, 0.0))  # heading 072: at the battery, 29 nm ahead
PY
{
    fly_from_page 396         # Weasel, the third
    keys 1910 10 4 r a '\' - q q q q
    save_and_continue 2400
    echo "5300 text QQQQ"
    save_and_continue 8400    # only the early-warning radar on the ground map
    keys 8500 10 1            # the battery, now found, the target of interest
    save_and_continue 8520
    echo "8595 shot weasel_gm.bmp"
    keys 8600 10 2            # FTT
    save_and_continue 8620
    echo "8700 key Return press"
    echo "8720 shot weasel_harm.bmp"
    for t in 9500 10500; do save_and_continue "$t"; done
    echo "10600 quit"
} >"$work/weasel.script"
e2e_fly "$work/weasel" weasel 11000

python3 - "$work/hammer/theater/qor/saved" "$work/weasel/theater/qor/saved" <<'PY' || fail "a guided weapon did not reach its target as the README's steps fly it"
import os, sys
from e2e_files import OS_PUBLIC, SCORE_BLOCK, saved

def saves(folder):
    out = []
    for name in sorted(os.listdir(folder)):
        data = open(os.path.join(folder, name), 'rb').read()
        own = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "ground_attack", "ownship")
        score = saved(data, b"SCOREKEEPER_SAVE", SCORE_BLOCK, "ground_attack", "scorekeeper")
        radar = own.radar
        tracks = [(t.track_symbol, t.track_entity) for t in radar.radar_tracks[:min(radar.track_count, 40)]]
        shots = [(e.weapon_model, e.target_slot, e.result_code, e.damage) for e in score.events[:score.event_count]
                 if e.shooter_slot == 0]
        out.append((name, radar.radar_mode, tracks, own.video, own.mfd_page_right, shots))
    return out

def hit(shots, model, target, who):
    mine = [s for s in shots if s[0] == model]
    assert len(mine) == 1, f"{who}: {len(mine)} launches logged"
    _, slot, result, damage = mine[0]
    # Fuzed on the target (7), or fuzed and destroyed it (16).
    assert slot == target and result in (7, 16) and damage > 0, f"{who}: on slot {slot}, result {result}, damage {damage:.2f}"
    return f"{who} {'destroyed' if result == 16 else 'hit'} slot {slot}"

GM, FTT = 7, 8
report = []
s = saves(sys.argv[1])
assert len(s) == 5, f"hammer: {len(s)} saves"
name, mode, tracks, video, right, shots = s[1]
assert mode == GM and {20, 21} <= {e for _, e in tracks} and (2, 21) in tracks, f"hammer {name}: GM {mode}, tracks {tracks}"
name, mode, tracks, video, right, shots = s[2]
assert mode == FTT and tracks == [(2, 21)], f"hammer {name}: mode {mode}, tracks {tracks}"
assert right == 6 and video.video_weapon == 2 and video.seeker_locked == 1 and video.in_range == 1, \
    f"hammer {name}: page {right}, video weapon {video.video_weapon}, lock {video.seeker_locked}, in range {video.in_range}"
name, mode, tracks, video, right, shots = s[3]
assert video.aircraft_view == 0, f"hammer {name}: the video does not follow the bomb"
report.append(hit(s[4][5], 206, 21, "the GBU-10"))

s = saves(sys.argv[2])
assert len(s) == 6, f"weasel: {len(s)} saves"
name, mode, tracks, video, right, shots = s[1]
assert mode == GM and tracks == [(6, 33)], f"weasel {name}: mode {mode}, tracks {tracks}"
name, mode, tracks, video, right, shots = s[2]
assert (6, 30) in tracks, f"weasel {name}: the battery is not the target of interest: {tracks}"
name, mode, tracks, video, right, shots = s[3]
assert mode == FTT and tracks == [(6, 30)], f"weasel {name}: mode {mode}, tracks {tracks}"
report.append(hit(s[5][5], 205, 30, "the AGM-88"))
print("ground_attack: " + "; ".join(report))
PY
for shot in hammer/hammer_in_range hammer/hammer_glide weasel/weasel_gm weasel/weasel_harm; do
    [ -s "$work/$shot.bmp" ] || fail "no $shot.bmp"
done
keep_shots

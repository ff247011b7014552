#!/usr/bin/env bash
# The README's worked strikes, flown headless as a new pilot flies them: each
# mission picked from the MISSIONS page's active-duty list and flown at the
# level a new pilot has (the demo's default, "Intermediate": the aircraft can
# be hit, damaged and shot down), from the mission's own start; each twice, at
# the script's pace and again with every key three seconds later.
#  - Hammer: K sends the wingman after the MiG-29; 4 twice selects the GBU-10,
#    r turns the radar on in the ground map (GM), which finds the Dera works'
#    halls and makes the nearest the target of interest; t, a and w have the
#    autopilot steer for the route's second waypoint, the works, at military
#    power (\, then -), the time compressed (q) on the way. About 11 nm out
#    the radar's next mode (2) locks the hall (FTT) and hands it to the bomb's
#    seeker; 6 brings the weapon video to the right display, Q puts the time
#    back. The video shows LOCK, then IN RNG some 5 nm out: Enter releases, the
#    bomb glides onto the hall, the second after it (Enter again), and y and l turn the autopilot for home before
#    the SA-6 battery north of the works has the aircraft in its reach.
#  - Weasel: the start heads at the southern SA-6 battery; 4 selects the
#    AGM-88, r the ground map, a holds the height. The battery shows first,
#    some 20 nm out, as the target of interest: 2 locks it, Enter fires, and y
#    and l turn for home while the HARM rides the battery's radar in, before
#    the battery's own missiles can reach.
# The saves from the pause menu hold the radar, the weapon video, the
# scorekeeper's log of each shot and the battery's state; each flight ends with
# END MISSION, and the pilot's career file holds the debriefing: the target
# destroyed, no missile at the pilot found him, the pilot alive and the
# aircraft kept. GROUND_ATTACK_SHOTS=<folder> keeps the frames as PNG. The
# flights are open-loop in virtual time and repeat to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_begin ground_attack
paces="0 300" # ticks: the script's pace, and three seconds later
keep_shots() {
    [ -z "${GROUND_ATTACK_SHOTS:-}" ] && return 0
    for p in $paces; do
        for m in hammer weasel; do
            [ -d "$work/$m$p" ] && e2e_pngs "$work/$m$p" "$GROUND_ATTACK_SHOTS/$m$p" "$bmp2png"
        done
    done
    return 0
}
e2e_on_fail=keep_shots

fly_at_default() { # script lines: the active-duty mission on the MISSIONS page's row ROW_Y, at the
    # default level, flown; the flight starts about 550 ticks after the last click (1354)
    click 600 50 452  # MISSIONS
    click 650 135 400 # active duty
    click 700 160 "$1"
    click 800 586 439
    click 1350 586 439 # FLY
}
end_flight() { keys "$1" 10 Escape && keys $(($1 + 100)) 10 Down Return; } # END MISSION

for p in $paces; do
    # ---- Hammer: a GBU-10 on the nearer factory hall, then home.
    cp -r "$data" "$work/hammer$p"
    {
        fly_at_default 380 # Hammer, the second active-duty mission
        keys $((1910 + p)) 10 K 4 4 r t a w '\' - q q q q
        for t in 2400 4000; do save_and_continue $((t + p)); done
        keys $((4900 + p)) 10 2 6 6 6 # FTT; the right display to the weapon video
        echo "$((4950 + p)) text QQQQ"
        save_and_continue $((9300 + p))
        echo "$((9375 + p)) shot hammer_in_range.bmp"
        echo "$((9500 + p)) key Return press"
        echo "$((9850 + p)) key Return press" # the second GBU-10 after the first
        keys $((9950 + p)) 10 y l             # home: the autopilot turns for the field
        save_and_continue $((10500 + p)) # the bomb on its way
        echo "$((10575 + p)) shot hammer_glide.bmp"
        keys $((10600 + p)) 10 q q q q
        save_and_continue $((12500 + p)) # the hall hit, the aircraft on its way home
        end_flight $((14000 + p))
    } >"$work/hammer$p.script"
    code=$(e2e_run "$work/hammer$p" "hammer$p" 16000)
    e2e_sane "hammer$p"
    [ "$code" = 3 ] || { tail -5 "$work/hammer$p.err"; fail "hammer$p: the flight ended with $code, not 3 (END MISSION)"; }

    # ---- Weasel: an AGM-88 on the southern SA-6 battery, then home.
    cp -r "$data" "$work/weasel$p"
    {
        fly_at_default 396 # Weasel, the third
        keys $((1910 + p)) 10 4 r a '\' - q q q q
        save_and_continue $((2400 + p))
        echo "$((3300 + p)) text QQQQ"
        save_and_continue $((5500 + p)) # the battery not on the ground map yet
        save_and_continue $((6700 + p)) # the battery, found some 20 nm out, the target of interest
        echo "$((6775 + p)) shot weasel_gm.bmp"
        keys $((6800 + p)) 10 2 # FTT
        save_and_continue $((6820 + p))
        echo "$((6900 + p)) key Return press"
        echo "$((6920 + p)) shot weasel_harm.bmp"
        keys $((7000 + p)) 10 y l q q q q # home
        for t in 8000 10000; do save_and_continue $((t + p)); done
        end_flight $((11000 + p))
    } >"$work/weasel$p.script"
    code=$(e2e_run "$work/weasel$p" "weasel$p" 13000)
    e2e_sane "weasel$p"
    [ "$code" = 3 ] || { tail -5 "$work/weasel$p.err"; fail "weasel$p: the flight ended with $code, not 3 (END MISSION)"; }
done

python3 - "$work" $paces <<'PY' || fail "a README strike did not destroy its target, or did not bring the pilot home alive with his aircraft"
import os, sys
from e2e_files import (GAME_STATE, MISSION_EVENT, OS_PUBLIC, PILOT_FILE_ENTRY, PILOT_FILE_HEAD, SCORE_BLOCK,
                       SURFACE_ENTITY_SAVE, saved)

work, paces = sys.argv[1], sys.argv[2:]

def saves(root):
    folder = os.path.join(root, "theater/qor/saved")
    out = []
    for name in sorted(os.listdir(folder)):
        data = open(os.path.join(folder, name), 'rb').read()
        own = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "ground_attack", "ownship")
        score = saved(data, b"SCOREKEEPER_SAVE", SCORE_BLOCK, "ground_attack", "scorekeeper")
        se = saved(data, b"SURFACE_ENTITY_SAVE", SURFACE_ENTITY_SAVE, "ground_attack", "surface entities")
        radar = own.radar
        tracks = [(t.track_symbol, t.track_entity) for t in radar.radar_tracks[:min(radar.track_count, 40)]]
        out.append((name, radar.radar_mode, tracks, own.video, own.mfd_page_right, se))
    return out

def career(root, who):
    """The pilot, and the flown mission's result and shot log, from the career file."""
    b = open(os.path.join(root, "pilots/qorp0001.plt"), 'rb').read()
    head = PILOT_FILE_HEAD.view(b)
    assert head.entry_count == 1, f"{who}: {head.entry_count} missions in the career"
    entry = PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size)
    events = [MISSION_EVENT.view(b, PILOT_FILE_HEAD.size + PILOT_FILE_ENTRY.size + k * MISSION_EVENT.size)
              for k in range(entry.event_count)]
    return head.pilot, entry.result, events

def came_home(root, model, shots, target, who):
    """SHOTS weapons fired, one destroyed the target; no missile found the pilot; he lives and keeps his aircraft."""
    # Flown at the level a new pilot has: he can be shot down, his systems damaged.
    options = GAME_STATE.view(open(os.path.join(root, "qd_exp.dat"), 'rb').read()).option_block
    assert (options.ownship_destructible, options.ownship_damage, options.sites, options.enemy_weapons) == (1, 1, 1, 1), \
        f"{who}: not flown at the default level"
    pilot, result, events = career(root, who)
    text = result.text.split(b"\0")[0].decode(errors="replace")
    mine = [(e.target_slot, e.result_code) for e in events if e.shooter_slot == 0 and e.weapon_model == model]
    assert len(mine) == shots and (target, 16) in mine, \
        f"{who}: {len(mine)} launches logged, (target, result) {mine} (16: destroyed)"
    hits = [(e.weapon_model, e.shooter_slot, e.result_code) for e in events
            if e.target_slot == 0 and e.result_code in (7, 16, 17)]
    assert not hits, f"{who}: the pilot was hit: {hits}"
    fired = [(e.launch_time, e.range) for e in events if e.shooter_model == 406 and e.target_slot == 0]
    assert not fired, f"{who}: an SA-6 battery fired at the pilot (time, range in ft): {fired}"
    assert pilot.status == 1 and pilot.aircraft_lost == 0 and result.result == 0, \
        f"{who}: pilot status {pilot.status}, aircraft lost {pilot.aircraft_lost}, result {result.result}: {text}"
    assert "LOSING YOUR PLANE" not in text and "SHOT DOWN" not in text, f"{who}: {text}"
    return f"{who} destroyed slot {target} and came home"

GM, FTT = 7, 8
report = []
for p in paces:
    who = f"hammer{p}"
    root = os.path.join(work, who)
    s = saves(root)
    assert len(s) == 5, f"{who}: {len(s)} saves"
    name, mode, tracks, video, right, se = s[1]
    assert mode == GM and {20, 21} <= {e for _, e in tracks} and (2, 21) in tracks, f"{who} {name}: GM {mode}, tracks {tracks}"
    name, mode, tracks, video, right, se = s[2]
    assert mode == FTT and tracks == [(2, 21)], f"{who} {name}: mode {mode}, tracks {tracks}"
    assert right == 6 and video.video_weapon == 2 and video.seeker_locked == 1 and video.in_range == 1, \
        f"{who} {name}: page {right}, video weapon {video.video_weapon}, lock {video.seeker_locked}, in range {video.in_range}"
    name, mode, tracks, video, right, se = s[3]
    assert video.aircraft_view == 0, f"{who} {name}: the video does not follow the bomb"
    # The battery north of the works never has the aircraft in its reach: it
    # never guides a missile at it.
    assert all(x[5].threat_status[30] != 4 for x in s), \
        f"{who}: the battery's threat status {[x[5].threat_status[30] for x in s]}"
    report.append(came_home(root, 206, 2, 21, who))

    who = f"weasel{p}"
    root = os.path.join(work, who)
    s = saves(root)
    assert len(s) == 6, f"{who}: {len(s)} saves"
    name, mode, tracks, video, right, se = s[1]
    assert mode == GM and 30 not in {e for _, e in tracks}, f"{who} {name}: mode {mode}, tracks {tracks}"
    name, mode, tracks, video, right, se = s[2]
    assert mode == GM and (6, 30) in tracks, \
        f"{who} {name}: the battery is not the target of interest: {tracks}"
    assert se.threat_status[30] != 4, f"{who} {name}: the battery fired before it showed"
    name, mode, tracks, video, right, se = s[3]
    assert mode == FTT and tracks == [(6, 30)], f"{who} {name}: mode {mode}, tracks {tracks}"
    report.append(came_home(root, 205, 1, 30, who))
print("ground_attack: " + "; ".join(report))
PY
for p in $paces; do
    for shot in hammer$p/hammer_in_range hammer$p/hammer_glide weasel$p/weasel_gm weasel$p/weasel_harm; do
        [ -s "$work/$shot.bmp" ] || fail "no $shot.bmp"
    done
done
keep_shots

#!/usr/bin/env bash
# The Hammer flown headless as README's How to play tells a newcomer, from the
# mission's start to the landing at Qor: picked from the MISSIONS page's
# active-duty list and flown at the level a new pilot has (the demo's default,
# "Intermediate": the aircraft can be hit, damaged and shot down).
#  - The strike: 4 selects the GBU-10, r turns the radar on in the ground map
#    (GM), t and a have the autopilot steer for the route's first waypoint, the
#    nearer hall of the Dera works, at military power (\, then -). Once the
#    halls show, the radar's next mode (2) locks the nearer one (FTT) and hands
#    it to the bomb's seeker; 6 three times brings the weapon video to the right
#    display. At IN RNG (some 5.5 nm out) Enter releases a GBU-10 and Enter
#    again a second on the same hall; @ steps the radar back to GM, 1 makes the
#    other hall the target once the map is drawn again, 2 locks it, and two more
#    GBU-10s follow onto it. y and l turn the autopilot for Qor at once, away
#    from the SA-6 battery north of the works.
#  - Home: the time compressed (q) once the jet flies straight for Qor and put
#    back to 1 (Q) some 25 nm out; the throttle back ten steps (-), the speed
#    brake out (b), the autopilot off (a) and the nose down (keypad 8 three
#    times, keypad 5 at some 9 degrees); at 3,000 ft the autopilot levels off
#    and steers on (a), the gear goes down below 300 knots (g); some 8 nm out
#    the autopilot off again, the nose lowered a little (keypad 8 four times,
#    keypad 5) and the throttle back five steps more: the jet settles onto the
#    level ground before the field, and the wheel brakes and the throttle at
#    idle stop it (B, -). Then Esc, END MISSION.
# A person is slower than a script: LATE (the fourth argument, in seconds: 0, 3
# or 6) puts every key of the flight that much later. The saves from the pause
# menu hold the radar's modes and tracks, the weapon video and the stores; the
# pilot's career file holds the debriefing: the goals met, both halls destroyed
# by the pilot's GBU-10s, no friendly hit, no missile at the pilot, the landing
# made, the pilot alive with his aircraft. HAMMER_SHOTS=<folder> keeps the
# frames as PNG. The flight is open-loop in virtual time and repeats to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 late=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${HAMMER_SHOTS:-}" ] || HAMMER_SHOTS="$HAMMER_SHOTS/late$late"
e2e_fresh "hammer (${late} s late)" HAMMER_SHOTS
d=$((late * 100))

press() { echo "$1 key $2 press"; }

# The plan in ticks of the script (each save_and_continue pauses the flight for
# 62 of them, which the plan counts); the lines are written by phase and run in
# tick order.
release=$((14104 + d)) # the first GBU-10, at IN RNG
second=$((release + 852)) # 1: the other hall, once the ground map is drawn again
home=$((release + 1402))  # y, l: the autopilot turns for Qor
out=$((home + 4420))      # Q: the time back to 1, some 25 nm out
level=$((out + 5800))     # a: the autopilot levels off at 4,000 ft
gear=$((level + 3000))    # g: below 300 knots
glide=$((level + 11500))  # a: the autopilot off, some 9 nm out
stop=$((glide + 11000))   # B: down on the ground, the wheel brakes; the throttle to idle
end=$((stop + 1000))
{
    fly_at_default 380 # Hammer, the second active-duty mission
    keys $((1910 + d)) 10 4 r t a '\' -
    keys $((2900 + d)) 10 2 6 6 6 # the halls on the ground map: FTT on the nearer, the weapon video
    save_and_continue $((3000 + d))
    echo "$((3070 + d)) shot locked.bmp"
    save_and_continue $((release - 100))
    echo "$((release - 30)) shot in_range.bmp"
    press $release Return
    press $((release + 150)) Return # the second GBU-10 on the same hall
    echo "$((release + 250)) text @"  # back to GM
    save_and_continue $((second - 100))
    echo "$((second - 30)) shot gm.bmp"
    press $second 1
    press $((second + 100)) 2 # FTT on the other hall
    save_and_continue $((second + 150))
    echo "$((second + 220)) shot second.bmp"
    press $((second + 250)) Return
    press $((second + 400)) Return
    save_and_continue $((second + 450))
    keys $home 10 y l
    save_and_continue $((home + 3400)) # on the way home
    keys $((home + 3500)) 10 q q q q
    echo "$out text QQQQ"
    keys $((out + 100)) 10 - - - - - - - - - - b a
    for t in 230 240 250; do press $((out + t)) "Keypad 8"; done
    echo "$((out + 690)) shot dive.bmp"
    press $((out + 700)) "Keypad 5"
    press $level a
    save_and_continue $((level + 500))
    press $gear g
    save_and_continue $((glide - 100))
    press $glide a
    for t in 20 30 40 50; do press $((glide + t)) "Keypad 8"; done
    keys $((glide + 70)) 10 - - - - - # the throttle back five steps more
    press $((glide + 300)) "Keypad 5"
    echo "$((glide + 400)) shot glide.bmp"
    press $stop B
    echo "$((stop + 10)) text ---------------"
    echo "$((stop + 300)) shot landed.bmp"
    save_and_continue $((stop + 400))
    keys $end 10 Escape # the pause menu: END MISSION
    echo "$((end + 50)) shot paused.bmp"
    keys $((end + 100)) 10 Down Return
    keys $((end + 400)) 10 Return
} | sort -s -n -k1,1 >"$work/fly.script"
code=$(e2e_run "$c" fly $((end + 2000)))
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (END MISSION)"; }

python3 - "$c" <<'PY' || fail "the Hammer flown by the README did not end in the success it promises"
import os, sys
from e2e_files import at_default_level, mission_won, ENTITY_TABLE, OS_PUBLIC, SURFACE_ENTITY_SAVE, saved
root = sys.argv[1]
problems = []
need = lambda ok, what: ok or problems.append(what)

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
    tracks = [(t.track_symbol, t.track_entity) for t in radar.radar_tracks[:min(radar.track_count, 40)]]
    saves.append((name, own, table, se, radar.radar_mode, tracks))
need(len(saves) == 9, "%d saves, not 9" % len(saves))
if len(saves) == 9:
    # The nearer hall (21) locked and handed to the seeker; IN RNG before the release.
    name, own, table, se, mode, tracks = saves[0]
    need(mode == FTT and tracks == [(2, 21)] and own.video.seeker_locked == 1,
         "%s: mode %d, tracks %s, seeker lock %d" % (name, mode, tracks, own.video.seeker_locked))
    name, own, table, se, mode, tracks = saves[1]
    need(own.mfd_page_right == 6 and own.video.video_weapon == 2 and own.video.in_range == 1,
         "%s: page %d, video weapon %d, in range %d" % (name, own.mfd_page_right, own.video.video_weapon,
                                                         own.video.in_range))
    # After two releases and @: the ground map again, the other hall listed after the nearer.
    name, own, table, se, mode, tracks = saves[2]
    entities = [e for _, e in tracks]
    need(mode == GM and entities[:2] == [21, 20], "%s: mode %d, tracks %s" % (name, mode, tracks))
    need(sum(s.station_kind == GBU_10 for s in own.stores.stations) == 2, "%s: not two GBU-10s left" % name)
    # 1, then 2: the other hall locked; then all four bombs gone.
    name, own, table, se, mode, tracks = saves[3]
    need(mode == FTT and tracks == [(2, 20)], "%s: mode %d, tracks %s" % (name, mode, tracks))
    name, own, table, se, mode, tracks = saves[4]
    need(not any(s.station_kind == GBU_10 for s in own.stores.stations), "%s: a GBU-10 still on board" % name)
    # Home: both halls down; the SA-6 battery north of the works never guided a missile.
    name, own, table, se, mode, tracks = saves[5]
    need(table.entity_state[20] == 0 and table.entity_state[21] == 0,
         "%s: the halls' states %d %d" % (name, table.entity_state[20], table.entity_state[21]))
    need(all(s[3].threat_status[30] != 4 for s in saves), "the SA-6 battery guided a missile")
    # Level at about 4,000 ft on the way in, the gear down before the glide;
    # down on the ground in the end, within 5 nm of the field.
    for k in (6, 7):
        name, own, table, se, mode, tracks = saves[k]
        alt = -table.entity_position[0].down
        need(3300 < alt < 4500 and own.panel.autopilot_on == 1,
             "%s: %.0f ft, autopilot %d" % (name, alt, own.panel.autopilot_on))
    need(saves[7][1].panel.gear_down == 1, "%s: the gear up before the glide" % saves[7][0])
    name, own, table, se, mode, tracks = saves[8]
    p = table.entity_position[0]
    field = ((p.north - 531658.75) ** 2 + (p.east - 531658.75) ** 2) ** 0.5 / 6076.1
    need(own.panel.gear_down == 1 and table.entity_state[0] == 1 and -p.down < 500 and field < 5,
         "%s: gear %d, state %d, %.0f ft, %.1f nm from the field" % (name, own.panel.gear_down,
                                                                    table.entity_state[0], -p.down, field))

entry, text, lost = mission_won(root, b"hammer.msn")
problems += lost
need(entry.result.result == 0, "the aircraft was damaged: %s" % text)
events = entry.events[:min(entry.event_count, 100)]
mine = [(e.target_slot, e.result_code) for e in events if e.shooter_slot == 0 and e.weapon_model == 206]
need(len(mine) == 4 and (21, 16) in mine and (20, 16) in mine,
     "the GBU-10s' targets and results %s (16: destroyed)" % mine)
friendly = [(e.target_slot, e.weapon_model) for e in events if e.shooter_slot == 0 and e.target_side == 1]
need(not friendly, "the pilot hit a friendly: %s" % friendly)
at_me = [(e.shooter_model, e.weapon_model, e.launch_time, e.range) for e in events if e.target_slot == 0]
need(not at_me, "shot at the pilot (shooter, weapon, time, range): %s" % at_me)
if problems:
    sys.exit("hammer: " + "; ".join(problems))
PY
for shot in locked in_range gm second dive glide landed paused; do
    [ -s "$c/$shot.bmp" ] || fail "no $shot.bmp"
done
keep_shots
echo "hammer: $late s late the newcomer broke both halls of the Dera works, met the goals and landed at Qor"

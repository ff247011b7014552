#!/usr/bin/env bash
# The Tide flown as README's How to play tells a newcomer, headless on a fresh
# copy of the demo data: picked from the MISSIONS page's active-duty list and
# flown at the level a new pilot has (the demo's default, "Intermediate": the
# aircraft can be hit, damaged and shot down), from the mission's own start,
# inland 23 nm north of the convoy and heading straight at it.
#  - The MiG-21 that covers the convoy comes up to meet the jet: the radar on
#    (r), the AIM-120 (3), military power (\, then -) and the autopilot
#    holding the height (a); once the radar shows the MiG ahead, two mode steps
#    lock it (2 twice: SAM, then STT), and the four AIM-120s go at it ten
#    seconds apart from some 15 nm (Enter four times), the lock held; those
#    left once it is down fly on unguided.
#  - The ships: 4 three times (the ground map with no store, the Mk 84, the
#    AGM-65) and 6 three times (the weapon video). The ground map shows the
#    four ships ahead; the nearest, the leading patrol boat, is the target of
#    interest: 2 locks it (FTT), and at IN RNG, some 10 nm out, far outside the
#    boats' SA-9s, two Mavericks go at it (Enter, Enter). @ steps back to the
#    ground map; once the ships show again 1 makes the leading freighter the
#    target, 2 locks it and two more Mavericks go. Then at once y and l: the
#    autopilot turns for Qor, and the time is compressed (q four times).
#  - Home: some 30 nm out the compression comes out (Q four times); at 24 nm
#    the throttle to idle, the speed brake out and the autopilot off (-, b,
#    a): the jet settles into a glide of some 220 knots that meets the ground
#    by the runway; the gear goes down below 300 knots (g), and on the ground
#    the wheel brakes (b). Then Esc, END MISSION.
# A person is slower than a script: LATE (the fourth argument, in seconds)
# puts every key after the flight starts that much later. The saves from the
# pause menu hold the radar and the weapon video at each step; the pilot's
# career file holds the debriefing: the goals met, the pilot alive with his
# aircraft landed, both ships sunk by his Mavericks, the MiG-21 shot down by
# his AIM-120, and no SA-9 fired at him. TIDE_SHOTS=<folder> keeps the frames
# as PNG. The flight is open-loop in virtual time and repeats to the byte.
set -uo pipefail
game=$1 data=$2 bmp2png=$3 late=${4:-0}
. "$(dirname "$0")/lib.sh"
[ -z "${TIDE_SHOTS:-}" ] || TIDE_SHOTS="$TIDE_SHOTS/late$late"
e2e_fresh "tide (${late} s late)" TIDE_SHOTS
d=$((late * 100))

at() { echo $(($1 + d)); } # a tick of the script's pace, as late as the player is

descent=24970 # 24 nm out: idle, speed brake, autopilot off
end=64000
{
    fly_at_default 410 # Tide, the fourth active-duty mission
    keys $(at 1910) 10 r 3 '\' - a # radar on; the AIM-120; military power; the height held
    echo "$(at 3980) shot mig.bmp"   # the MiG-21 in the radar's box
    keys $(at 4100) 20 2 2           # SAM, then STT: locked
    keys $(at 7600) 1000 Return Return Return Return # four AIM-120s, ten seconds apart, from some 15 nm
    echo "$(at 7650) shot aim120.bmp"
    keys $(at 11000) 10 4 4 4 6 6 6 # the ground map, the Mk 84, the AGM-65; the weapon video
    save_and_continue $(at 11700)   # the ships on the ground map, the boat the target of interest
    echo "$(at 11780) shot gm.bmp"
    keys $(at 11900) 10 2 # FTT: the seeker locks the boat
    save_and_continue $(at 12600)
    echo "$(at 12680) shot boat.bmp"
    keys $(at 12700) 400 Return Return # two Mavericks at the boat
    echo "$(at 13300) text @"          # back to the ground map
    keys $(at 14100) 50 1 2            # the next ship, the leading freighter; FTT
    save_and_continue $(at 14180)
    echo "$(at 14260) shot freighter.bmp"
    keys $(at 14300) 400 Return Return # two Mavericks at the freighter
    keys $(at 14900) 10 y l            # home: Qor's runway 36 and its ILS; the autopilot turns
    keys $(at 15200) 10 q q q q
    save_and_continue $(at 20000) # on the way home, the ships struck
    echo "$(at 21260) text QQQQ"  # 30 nm out: the compression out
    echo "$(at 21300) shot home.bmp"
    keys $(at $descent) 5 - - - - - - - - - - b a # 24 nm out: idle, speed brake, autopilot off
    keys $(at $((descent + 6000))) 10 g           # the gear, below 300 knots
    echo "$(at $((descent + 20000))) shot glide.bmp"
    save_and_continue $(at $((descent + 20100)))
    keys $(at 62000) 10 b # on the ground: the wheel brakes
    save_and_continue $(at 63000)
    echo "$(at 63080) shot landed.bmp"
    keys $(at $end) 10 Escape
    echo "$(at $((end + 50))) shot paused.bmp"
    keys $(at $((end + 100))) 10 Down Return # END MISSION
    keys $(at $((end + 500))) 10 Return
} >"$work/fly.script"
code=$(e2e_run "$c" fly $(at $((end + 2000))))
e2e_sane fly
[ "$code" = 3 ] || { tail -5 "$work/fly.err"; fail "the flight ended with $code, not 3 (back to the Control Center)"; }

python3 - "$c" <<'PY' || fail "the pilot did not come home from the Tide with its goals met as the README promises"
import os, sys
from e2e_files import (at_default_level, mission_won, ENTITY_TABLE, OS_PUBLIC, saved)
root = sys.argv[1]
problems = []
need = lambda ok, what: ok or problems.append(what)

# Flown at the level a new pilot has: he can be shot down, his systems damaged.
need(at_default_level(root), "not flown at the default level")

GM, FTT = 7, 8
BOAT, FREIGHTER, MIG = 42, 40, 1
folder = os.path.join(root, "theater/qor/saved")
saves = []
for name in sorted(os.listdir(folder)):
    data = open(os.path.join(folder, name), 'rb').read()
    own = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "tide", "ownship")
    table = saved(data, b"\nBOOKKEEPER_SAVE", ENTITY_TABLE, "tide", "entity table")
    radar = own.radar
    tracks = [(t.track_symbol, t.track_entity) for t in radar.radar_tracks[:min(radar.track_count, 40)]]
    saves.append((name, radar.radar_mode, tracks, own.video, table))
need(len(saves) == 6, "%d saves, not 6" % len(saves))
if len(saves) == 6:
    # The ground map: the four ships, the leading patrol boat the target of
    # interest with the emitter symbol; the MiG-21 already down.
    name, mode, tracks, video, table = saves[0]
    need(mode == GM and {e for _, e in tracks} == {40, 41, 42, 43} and (6, BOAT) in tracks,
         "%s: the ground map (mode %d) shows %s" % (name, mode, tracks))
    need(table.entity_state[MIG] != 1, "%s: the MiG-21 still flies" % name)
    # FTT on the boat: the seeker locked, in range. Then FTT on the freighter,
    # while the video still follows a Maverick on its way to the boat.
    for (name, mode, tracks, video, table), ship in zip(saves[1:3], (BOAT, FREIGHTER)):
        need(mode == FTT and [e for _, e in tracks] == [ship], "%s: mode %d, tracks %s" % (name, mode, tracks))
    name, mode, tracks, video, table = saves[1]
    need(video.video_weapon == 1 and video.seeker_locked == 1 and video.in_range == 1,
         "%s: video weapon %d, lock %d, in range %d" % (name, video.video_weapon, video.seeker_locked, video.in_range))
    # On the ground by the field, the aircraft whole.
    name, mode, tracks, video, table = saves[-1]
    p = table.entity_position[0]
    field_north, field_east, nm = 531658.75, 531658.75, 6076.1
    off = ((p.north - field_north) ** 2 + (p.east - field_east) ** 2) ** 0.5 / nm
    need(table.entity_state[0] == 1 and off < 5.0 and -p.down < 600.0,
         "%s: the jet (state %d) %.1f nm from the field at %.0f ft" % (name, table.entity_state[0], off, -p.down))
    print("tide: on the ground %.1f nm from the field, %.1f nm %s of it" %
          (off, abs(p.north - field_north) / nm, "north" if p.north > field_north else "south"))

entry, text, lost = mission_won(root, b"tide.msn")
problems += lost
events = entry.events[:min(entry.event_count, 100)]
mine = lambda model: [(e.target_slot, e.result_code) for e in events if e.shooter_slot == 0 and e.weapon_model == model]
need((BOAT, 16) in mine(204) and (FREIGHTER, 16) in mine(204),
     "the Mavericks (target, result) %s did not sink the boat and the freighter (16)" % mine(204))
need((MIG, 16) in mine(201), "no AIM-120 shot the MiG-21 down: %s" % mine(201))
at_me = [(e.shooter_slot, e.weapon_model, e.range, e.result_code) for e in events if e.target_slot == 0]
need(not [a for a in at_me if a[1] == 302], "an SA-9 was fired at the pilot: %s" % at_me)
need(not [a for a in at_me if a[3] in (7, 16, 17)], "the pilot was hit: %s" % at_me)
if problems:
    sys.exit("tide: " + "; ".join(problems))
PY
keep_shots
echo "tide: $late s late the newcomer shot the MiG-21 down, sank the boat and the freighter, and landed at Qor alive"

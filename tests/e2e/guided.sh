#!/usr/bin/env bash
# Guided weapons flown headless, each locked as a pilot locks it, launched and
# seen to hit. The sweep mission's ownship starts 30000 ft south of the SA-6
# battery at 3000 ft with a HARM, Mavericks and GBU-10s, and the sweep's
# fighters stay home.
#  - HARM: the ground-map radar finds the battery (its radar is on), the
#    nearest track becomes the target, fixed-target track holds it, and the
#    HARM goes at the emitter.
#  - Maverick: the seeker, handed the radar's target on selection, is made the
#    sensor of interest, its lock broken, slewed with the mouse onto the radar
#    tower east of the battery and locked there by the designate key; the
#    weapon video shows the lock and then follows the missile in flight.
#  - GBU-10: selected while the Maverick flies and the radar still tracks the
#    battery; 3 s after the Maverick is gone the seeker is set up for it and
#    takes the radar's target; released inside the glide window shown by the
#    in-range cue, it glides onto the battery.
# The saved mission must show each weapon fuzed on the target it was locked
# on; the weapon video must show LOCK while locked and not in flight.
# KEEP=DIR keeps the frames there.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin guided

cp -r "$data" "$work/w"
# 3000 ft at 450 ft/s heading north, 30000 ft south of the battery (slot 30 at
# north 660000, east 644000); Maverick x3 on station 2, a GBU-10 on stations 3
# and 5, a HARM on station 6.
e2e_start "$work/w/theater/qor/demo1.own" 450 3000 630000 644000 \
    '[(0, 0), (0, 0), (3, 3), (5, 1), (0, 0), (5, 1), (4, 1), (0, 0), (0, 0)]'
# No computer aircraft; and the pilot's options keep the ownship from being
# destroyed (the battery fires back twice before the GBU-10 arrives).
printf '\0\0\0\0' >"$work/w/theater/qor/demo1.air"
e2e_options "$work/w/qd_exp.dat" ownship_destructible=0
# Keys: 4 steps the air-to-ground stores, r the radar power, 6 the right MFD's
# page (to the weapon video), 2 the radar mode (GM to FTT), Return releases,
# $ steps the stores back, 8 the sensor of interest, ` designates (a second
# press breaks the lock), * the sensor of interest back.
cat >"$work/w.script" <<'SCRIPT'
650 mouse 586 439 1
654 mouse 586 439 0
1204 key 4 press
1221 key 4 press
1238 key 4 press
1255 key R press
1272 key 6 press
1290 key 6 press
1307 key 6 press
1995 key 2 press
2015 shot arm.bmp
2029 key Return press
2064 text $
2081 key 8 press
2098 key ` press
2115 mouse 380 236
2201 key ` press
2218 shot eo_lock.bmp
2236 key Return press
3268 shot eo_flight.bmp
3354 text $
5607 shot gbu_lock.bmp
5848 key Return press
5934 shot gbu_flight.bmp
7568 key Escape press
7668 key Down press
7678 key Down press
7688 key Return press
7768 key Down press
7778 key Return press
8068 key Return press
SCRIPT
e2e_fly "$work/w" w 9000
e2e_saved "$work/w"
e2e_keep "$work/w"
python3 - "$save" "$work/w" <<'PY' || exit 1
import sys
from e2e_files import SCORE_BLOCK, Frame, saved
save, frames = sys.argv[1], sys.argv[2]
problems = []

# "LOCK", bottom right of the weapon video on the right MFD, in the MFD's text colour.
def lock_shown(name):
    frame = Frame(f"{frames}/{name}.bmp")
    return any(frame.at(x, y) == 210 for y in range(462, 478) for x in range(550, 600))
for name, locked in (("eo_lock", True), ("eo_flight", False), ("gbu_lock", True), ("gbu_flight", False)):
    if lock_shown(name) != locked:
        problems.append(f"the weapon video {'does not show' if locked else 'shows'} LOCK in {name}")

block = saved(open(save, "rb").read(), b"SCOREKEEPER_SAVE", SCORE_BLOCK, "guided", "scorekeeper")
enemy_surface = block.result.enemy_surface
events = {}
for e in block.events[:block.event_count]:
    if e.shooter_slot == 0:
        events.setdefault(e.weapon_model, []).append((e.target_slot, e.result_code, e.damage, e.miss, e.time_of_flight))
report = []
# Fuzed on the target (7), or fuzed and destroyed it (16).
for model, name, want in ((205, "HARM", 30), (204, "Maverick", 22), (206, "GBU-10", 30)):
    shots = events.get(model, [])
    if len(shots) != 1:
        problems.append(f"{len(shots)} {name} launches reported, not 1")
        continue
    target, result, damage, miss, flight = shots[0]
    if target != want or result not in (7, 16) or damage <= 0.0:
        problems.append(f"the {name} did not hit slot {want}: target {target}, result {result}, damage {damage:.2f}, miss {miss:.0f} ft")
    report.append(f"{name} on slot {target} after {flight:.1f} s, {'destroyed' if result == 16 else 'hit'} "
                  f"(kill probability {damage:.2f}, {miss:.0f} ft)")
if enemy_surface < 1:
    problems.append("no enemy surface unit counted destroyed")
if problems:
    sys.exit("guided: " + "; ".join(problems))
print("guided: " + "; ".join(report) + f"; {enemy_surface} surface units destroyed")
PY

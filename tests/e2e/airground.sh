#!/usr/bin/env bash
# An air-to-ground pass flown headless. The sweep mission's ownship file is
# turned into a strike: the aircraft starts low, south of the SA-6 battery and
# flying straight at it, with Mk 82s, Mavericks and a HARM. The pilot steps
# the air-to-ground ring through every weapon (the HUD's CCIP, EO, ARM and
# STRF modes), fires a gun burst, comes back round to the bombs and ripples
# them across the battery. The saved mission must show the battery destroyed
# by a Mk 82, the Maverick launched and the rounds counted; the HUD's mode
# name must differ in each mode. KEEP=DIR keeps the frames there.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin airground

cp -r "$data" "$work/w"
# The strike: 3000 ft at 450, heading north from 20000 ft south of the battery
# (slot 30 at north 660000, east 644000); Maverick x3, Mk 82 x3, Mk 82 x3 and a
# HARM on the stations either side of the centre line.
e2e_start "$work/w/theater/qor/demo1.own" 450 3000 640000 644000 \
    '[(0, 0), (0, 0), (3, 3), (6, 3), (0, 0), (6, 3), (4, 1), (0, 0), (0, 0)]'
{
cat <<'SCRIPT'
650 mouse 586 439 1
654 mouse 586 439 0
1290 key 4 press
1310 shot ccip.bmp
1324 key 4 press
1345 shot eo.bmp
1358 key 4 press
1379 shot arm.bmp
1393 key 4 press
1413 shot strf.bmp
1427 key Space down
1599 key Space up
1634 key 4 press
1651 key 4 press
1671 shot ccip2.bmp
SCRIPT
# A ripple across the battery: six bombs, then the Maverick the ring steps on to.
for t in $(seq 4059 34 4297); do echo "$t key Return press"; done
cat <<'SCRIPT'
7740 key Escape press
7840 key Down press
7850 key Down press
7860 key Return press
7940 key Down press
7950 key Return press
8240 key Return press
SCRIPT
} >"$work/w.script"
e2e_fly "$work/w" w 12000
e2e_saved "$work/w"
e2e_keep "$work/w"
python3 - "$save" "$work/w" <<'PY' || exit 1
import sys
from e2e_files import SCORE_BLOCK, Frame, saved
save, frames = sys.argv[1], sys.argv[2]
problems = []

# The HUD's mode name, bottom left of the HUD, in the HUD's own colour.
def mode_name(name):
    frame = Frame(f"{frames}/{name}.bmp")
    return b"".join(bytes(1 if frame.at(x, y) == 223 else 0 for x in range(208, 242)) for y in range(215, 224))
names = {n: mode_name(n) for n in ("ccip", "eo", "arm", "strf", "ccip2")}
if any(sum(v) == 0 for v in names.values()):
    problems.append("a frame shows no mode name")
if len({names[n] for n in ("ccip", "eo", "arm", "strf")}) != 4:
    problems.append("two weapons showed the same HUD mode")
if names["ccip2"] != names["ccip"]:
    problems.append("back on the bombs the HUD is not in CCIP again")

block = saved(open(save, "rb").read(), b"SCOREKEEPER_SAVE", SCORE_BLOCK, "airground", "scorekeeper")
enemy_surface = block.result.enemy_surface
gun_hits, gun_misses = block.result.gun_a, block.result.gun_b
events = []
for e in block.events[:block.event_count]:
    if e.shooter_slot == 0:
        events.append((e.weapon_model, e.target_slot, e.target_model, e.result_code, e.damage, e.miss))
bombs = [e for e in events if e[0] == 207]
hits = [e for e in bombs if e[1] == 30 and e[4] > 0.0]
if len(bombs) != 6: problems.append(f"{len(bombs)} Mk 82 releases reported, not 6")
if not hits: problems.append("no Mk 82 damaged the battery (closest miss %.0f ft)" % min([e[5] for e in bombs] or [-1]))
if enemy_surface < 1: problems.append("no enemy surface unit counted destroyed")
if not any(e[0] == 204 for e in events): problems.append("the Maverick did not leave")
if gun_hits + gun_misses <= 0: problems.append("the gun burst reached the scorekeeper with no rounds")
if problems:
    sys.exit("airground: " + "; ".join(problems))
best = max(hits, key=lambda e: e[4])
print(f"airground: {len(bombs)} Mk 82s, battery hit for {best[4]:.2f} at {best[5]:.0f} ft, "
      f"{enemy_surface} surface unit destroyed, gun rounds {gun_hits} hit {gun_misses} missed")
PY

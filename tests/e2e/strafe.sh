#!/usr/bin/env bash
# A strafing pass flown headless with the keyboard stick. The ownship starts
# at 2000 ft, 11500 ft south of the aircraft shelters north of the home field and flying
# at them, the gun selected. Three taps of keypad 8 push the nose over (each
# tap moves the stick a fifteenth of its travel, and the stick stays where it
# is left); keypad 5 centres the stick once the nose is on the shelter, and the
# aircraft holds its dive with the shelter in the pipper while the trigger is
# held from 4800 ft down to 3000 ft; six taps of keypad 2 pull it out. A crash
# would end the flight: the pause menu must still save the mission, whose
# scorekeeper must count gun hits and whose surface section must show the
# shelter worn down by them. KEEP=DIR keeps the frames there.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin strafe

cp -r "$data" "$work/w"
# 2000 ft at 450 ft/s heading north, from north 650000 on the line of the
# shelter in slot 20 (north 661500, east 604000); no stores but the gun.
e2e_start "$work/w/theater/qor/demo1.own" 450 2000 650000 604000 \
    '[(0, 0), (0, 0), (0, 0), (0, 0), (0, 0), (0, 0), (0, 0), (0, 0), (0, 0)]'
printf '\0\0\0\0' >"$work/w/theater/qor/demo1.air"  # the sweep's fighters stay home
cat >"$work/w.script" <<'SCRIPT'
650 mouse 586 439 1
654 mouse 586 439 0
1204 key 4 press
1788 key Keypad 8 press
1806 key Keypad 8 press
1823 key Keypad 8 press
2064 shot push.bmp
2304 key Keypad 5 press
2537 key Space down
2666 shot strafe.bmp
2838 key Space up
2855 key Keypad 2 press
2863 key Keypad 2 press
2889 key Keypad 2 press
2906 key Keypad 2 press
2924 key Keypad 2 press
2941 key Keypad 2 press
3096 shot pullout.bmp
3612 key Escape press
3712 key Down press
3722 key Down press
3732 key Return press
3812 key Down press
3822 key Return press
4112 key Return press
SCRIPT
e2e_fly "$work/w" w 5000
e2e_saved "$work/w" "did the pass end in the ground?"
e2e_keep "$work/w"
python3 - "$save" <<'PY' || exit 1
import sys
from e2e_files import SCORE_BLOCK, SURFACE_ENTITY_SAVE, saved
data = open(sys.argv[1], "rb").read()
problems = []
block = saved(data, b"SCOREKEEPER_SAVE", SCORE_BLOCK, "strafe", "scorekeeper")
gun_hits, gun_misses = block.result.gun_a, block.result.gun_b
enemy_surface = block.result.enemy_surface
surface = saved(data, b"SURFACE_ENTITY_SAVE", SURFACE_ENTITY_SAVE, "strafe", "surface entity")
health = surface.data.health[20]  # the shelter's
if gun_hits <= 0:
    problems.append(f"no gun hits ({gun_misses} rounds missed)")
if health >= 1.0:
    problems.append("the shelter took no damage")
if problems:
    sys.exit("strafe: " + "; ".join(problems))
print(f"strafe: {gun_hits} rounds hit, {gun_misses} missed; the shelter's health is {health:.2f}, "
      f"{enemy_surface} surface unit destroyed")
PY

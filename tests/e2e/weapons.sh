#!/usr/bin/env bash
# A pilot's weapons in a whole flight run headless: flares, chaff, a missile of
# each air-to-air kind, a gun burst, a jettisoned station and the overrides, with
# stores and countermeasures used up. The saved mission must show what left the
# aircraft; a frame is dumped after the shots.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin weapons

cp -r "$data" "$work/w"
# Difficulty: stores, rounds, flares and chaff are used up.
e2e_poke "$work/w/qd_exp.dat" 445=1 446=1
cat >"$work/w.script" <<'EOF'
650 mouse 586 439 1
654 mouse 586 439 0
1300 key F press
1310 key F press
1320 key C press
1330 key 3 press
1340 key Return press
1350 key 3 press
1360 key Return press
1370 key 3 press
1380 key Space down
1480 key Space up
1490 shot after.bmp
1500 key Z press
1510 key Left Alt down
1511 key X press
1515 key Left Alt up
1530 key Left Shift down
1531 key D press
1535 key Left Shift up
1540 key D press
1600 key Escape press
1700 key Down press
1710 key Down press
1720 key Return press
1800 key Down press
1810 key Return press
2100 key Return press
EOF
e2e_fly "$work/w" w 10000
e2e_saved "$work/w"
[ -s "$work/w/after.bmp" ] || fail "no frame after the shots"
python3 - "$save" <<'PY' || exit 1
import struct, sys
data = open(sys.argv[1], 'rb').read()
tag = b"OWNSHIP_SAVE\n"
at = data.find(tag)
if at < 0:
    sys.exit("weapons: no ownship section")
public = data[at + len(tag):at + len(tag) + 2956]
# The stores record follows the head, panel, warning receiver, HUD, radar and page bytes.
stores = 218 + 157 + 72 + 1 + 415 + 852 + 2
gun, chaff, flares = struct.unpack_from("<iii", public, stores)
items = sum(struct.unpack_from("<i", public, stores + 21 + 5 * i + 1)[0] for i in range(9))
problems = []
if flares != 28: problems.append(f"flares {flares}, not 28")
if chaff != 29: problems.append(f"chaff {chaff}, not 29")
if not 0 < gun < 510: problems.append(f"gun rounds {gun}: the burst took none or all")
if items != 4: problems.append(f"{items} stores left on the stations, not 4 (two missiles fired, one station dropped)")
if problems:
    sys.exit("weapons: " + "; ".join(problems))
print(f"weapons: gun {gun}, chaff {chaff}, flares {flares}, {items} stores left")
PY

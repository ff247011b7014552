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
e2e_options "$work/w/qd_exp.dat" stores_used_up=1 countermeasures_used_up=1
cat >"$work/w.script" <<'EOF'
650 mouse 586 439 1
654 mouse 586 439 0
1376 key F press
1393 key F press
1410 key C press
1427 key 3 press
1444 key Return press
1462 key 3 press
1479 key Return press
1496 key 3 press
1513 key Space down
1685 key Space up
1702 shot after.bmp
1720 key Z press
1737 key Left Alt down
1739 key X press
1745 key Left Alt up
1771 key Left Shift down
1773 key D press
1780 key Left Shift up
1788 key D press
1892 key Escape press
1992 key Down press
2002 key Down press
2012 key Return press
2092 key Down press
2102 key Return press
2392 key Return press
EOF
e2e_fly "$work/w" w 10000
e2e_saved "$work/w"
[ -s "$work/w/after.bmp" ] || fail "no frame after the shots"
python3 - "$save" <<'PY' || exit 1
import sys
from e2e_files import OS_PUBLIC, saved
stores = saved(open(sys.argv[1], 'rb').read(), b"OWNSHIP_SAVE", OS_PUBLIC, "weapons", "ownship").stores
gun, chaff, flares = stores.gun_rounds, stores.chaff_count, stores.flare_count
items = sum(s.station_count for s in stores.stations)
problems = []
if flares != 28: problems.append(f"flares {flares}, not 28")
if chaff != 29: problems.append(f"chaff {chaff}, not 29")
if not 0 < gun < 510: problems.append(f"gun rounds {gun}: the burst took none or all")
if items != 4: problems.append(f"{items} stores left on the stations, not 4 (two missiles fired, one station dropped)")
if problems:
    sys.exit("weapons: " + "; ".join(problems))
print(f"weapons: gun {gun}, chaff {chaff}, flares {flares}, {items} stores left")
PY

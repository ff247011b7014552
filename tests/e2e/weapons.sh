#!/usr/bin/env bash
# A pilot's weapons in a whole flight run headless: flares, chaff, a missile of
# each air-to-air kind, a gun burst, a jettisoned station and the overrides, with
# stores and countermeasures used up. The saved mission must show what left the
# aircraft; a frame is dumped after the shots.
set -uo pipefail
game=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "weapons: $*" >&2; exit 1; }

cp -r "$data" "$work/w"
# Difficulty: stores, rounds, flares and chaff are used up.
python3 - "$work/w/qd_exp.dat" <<'PY'
import sys
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
b[445] = 1
b[446] = 1
open(p, 'wb').write(b)
PY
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
(cd "$work/w" && GAME_BACKEND=headless GAME_DATA_ROOT="$work/w" GAME_MAX_TICKS=10000 \
    GAME_INPUT_SCRIPT="$work/w.script" "$game" skip_intro >"$work/w.out" 2>"$work/w.err")
code=$?
grep -q "runtime error\|AddressSanitizer" "$work/w.err" && { cat "$work/w.err"; fail "the sanitizers complained"; }
[ "$code" = 0 ] || { cat "$work/w.err"; fail "the flight ended with $code, not 0"; }
save="$work/w/theater/qor/saved/00010001.sav"
[ -s "$save" ] || fail "the mission was not saved"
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

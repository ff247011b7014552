#!/usr/bin/env bash
# The pilot's navigation and page keys in a whole headless flight: the next
# waypoint, the left display's next page, the data-link range, the contact
# window and the TACAN, then the mission saved from the pause menu; the saved
# ownship section shows what the keys did, the data-entry lines they left and
# the demo's aircraft on the data link and in the contact window.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin navkeys

cp -r "$data" "$work/run"
# The flight starts about 1200 ticks in; the pause menu's third item saves.
cat >"$work/run.script" <<'SCRIPT'
650 mouse 586 439 1
654 mouse 586 439 0
1548 key W press
1582 key 5 press
1616 key O press
1634 key Left Alt down
1635 key U press
1642 key Left Alt up
1651 key T press
1892 key Escape press
1992 key Down press
2002 key Down press
2012 key Return press
2092 key Down press
2102 key Return press
2392 key Return press
SCRIPT
e2e_fly "$work/run" run 10000
e2e_saved "$work/run"

python3 - "$save" <<'PY' || exit 1
import struct, sys
data = open(sys.argv[1], 'rb').read()
mark = b'\nOWNSHIP_SAVE\n'
at = data.find(mark)
if at < 0:
    sys.exit('navkeys: no ownship section')
pub = data[at + len(mark):]
panel = 218
tacan_on = pub[panel + 7]
line1 = pub[panel + 15:panel + 35].split(b'\0')[0].decode('latin-1')
mfd_left, mfd_right = pub[1715], pub[1716]
steer = 1783
steer_valid = pub[steer + 16]
waypoint_index, = struct.unpack_from('<i', pub, steer + 17)
datalink_range, = struct.unpack_from('<i', pub, 2134)
want = {
    'TACAN lamp': (tacan_on, 1),
    'data-entry line 1': (line1, ' WP 02   TACAN ON'),
    'left display page': (mfd_left, 2),
    'right display page': (mfd_right, 3),
    'waypoint': (waypoint_index, 1),
    'steering valid': (steer_valid, 1),
    'data-link range': (datalink_range, 80),
}
# The demo's aircraft: on the data link inside the picture, and the nearest
# ones in the contact window with one selected and its visual record found.
count, = struct.unpack_from('<i', pub, 2134 + 6)
entries = [struct.unpack_from('<ff', pub, 2134 + 11 + 13 * k) for k in range(min(count, 10))]
overlay = 2379
view_entity, symbols = struct.unpack_from('<ii', pub, overlay + 49)
selected = sum(pub[overlay + 57 + 10 * k] for k in range(min(max(symbols, 0), 10)))
want['aircraft on the data link'] = (count >= 1, True)
want['data-link places inside the picture'] = (all(-1 <= v <= 1 for e in entries for v in e), True)
want['contacts in the window'] = (symbols >= 1, True)
want['one contact selected'] = (selected, 1)
want['contact has a view'] = (view_entity >= 0, True)
bad = [f'{k}: {got!r}, not {exp!r}' for k, (got, exp) in want.items() if got != exp]
if bad:
    sys.exit('navkeys: ' + '; '.join(bad))
PY
echo "navkeys: the keys did what they say"

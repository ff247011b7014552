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
import sys
from e2e_files import OS_PUBLIC, saved
pub = saved(open(sys.argv[1], 'rb').read(), b'\nOWNSHIP_SAVE', OS_PUBLIC, 'navkeys', 'ownship')
tacan_on = pub.panel.tacan_on
line1 = pub.panel.ded_line1.split(b'\0')[0].decode('latin-1')
mfd_left, mfd_right = pub.mfd_page_left, pub.mfd_page_right
steer_valid = pub.steer.steer_valid
waypoint_index = pub.steer.waypoint_index
datalink_range = pub.jtids.datalink_range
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
count = pub.jtids.datalink_count
entries = [(e.right, e.ahead) for e in pub.jtids.datalink_entries[:min(count, 10)]]
overlay = pub.overlay
view_entity, symbols = overlay.view_entity, overlay.symbol_count
selected = sum(s.selected for s in overlay.symbols[:min(max(symbols, 0), 10)])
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

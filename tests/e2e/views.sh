#!/usr/bin/env bash
# The views as a pilot flies them, headless on a copy of the demo data: the
# function keys choose each view and the grey keys move the head and the
# outside camera; frame dumps show the cockpit with its HUD, the outside views
# without the panel, and the cockpit again after F1.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin views

cp -r "$data" "$work/data"
# The Control Center's fly button at 650; the flight starts about 1200 ticks in.
cat >"$work/views.script" <<SCRIPT
650 mouse 586 439 1
654 mouse 586 439 0
1720 shot $work/cockpit.bmp
1737 key F2 press
1892 shot $work/hud.bmp
1909 key F5 press
2236 shot $work/chase.bmp
2253 key Right press
2580 shot $work/chase_right.bmp
2597 key F10 press
2924 shot $work/recon.bmp
2941 key F1 press
3096 shot $work/back.bmp
3268 key Escape press
3368 key Down press
3378 key Down press
3388 key Down press
3398 key Return press
3698 key Return press
SCRIPT
e2e_fly "$work/data" views 6000

python3 - "$work" <<'PY' || exit 1
import sys
from e2e_files import Frame
work = sys.argv[1]
def rows(name):
    f = Frame(f"{work}/{name}.bmp")
    d, off, w, h = f.data, f.offset, f.width, f.height
    px = d[off:]
    return lambda y: px[(h - 1 - y) * w:(h - y) * w] if h > 0 else px[y * w:(y + 1) * w]
def count(name, colour, top, bottom):
    row = rows(name)
    return sum(row(y).count(colour) for y in range(top, bottom))
panel, hud = 227, 223
checks = [
    ("the cockpit view shows its panel", count("cockpit", panel, 300, 480) > 10000),
    ("the cockpit view shows the HUD", count("cockpit", hud, 45, 226) > 200),
    ("the HUD view shows the HUD low in its window", count("hud", hud, 285, 466) > 200),
    ("the chase view shows no panel", count("chase", panel, 300, 480) == 0),
    ("the chase camera moves round with the grey keys",
     open(f"{work}/chase.bmp", "rb").read() != open(f"{work}/chase_right.bmp", "rb").read()),
    ("the reconnaissance view shows no panel", count("recon", panel, 300, 480) == 0),
    ("F1 brings the cockpit back", count("back", panel, 300, 480) > 10000),
]
bad = [what for what, ok in checks if not ok]
for what in bad:
    print("views: not so:", what, file=sys.stderr)
sys.exit(1 if bad else 0)
PY

#!/usr/bin/env bash
# The pilot works the radar in a headless flight of the demo mission: power on,
# the range scale up, a mode step, the warning receiver as sensor of interest
# and back, a designation; the saved mission then holds the radar page's record
# as the keys left it, with the demo's aircraft on it, and the warning receiver
# shows the demo's hostile radars.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin radar

cp -r "$data" "$work/fly"
cat >"$work/fly.script" <<'SCRIPT'
650 mouse 586 439 1
654 mouse 586 439 0
1376 key R press
1444 key P press
1513 key 2 press
1582 key 8 press
1616 key 8 press
1651 key 8 press
1685 key ` press
1720 key ] press
2081 shot cockpit.bmp
2098 key F8 press
2167 shot target.bmp
2184 key F1 press
2236 key Escape press
2336 key Down press
2346 key Down press
2356 key Return press
2436 key Down press
2446 key Return press
2736 key Return press
SCRIPT
e2e_fly "$work/fly" fly 10000
e2e_saved "$work/fly"
python3 - "$save" <<'PY' || fail "the saved radar page is not as the keys left it"
import sys
from e2e_files import OS_PUBLIC, saved
public = saved(open(sys.argv[1], 'rb').read(), b"\nOWNSHIP_SAVE", OS_PUBLIC, "radar", "ownship")
mode = public.radar.radar_mode
scale = public.radar.radar_range
tracks = public.radar.track_count
print("radar mode", mode, "range", scale, "tracks", tracks)
assert 1 <= mode <= 5, mode    # an air mode, one step on from the first
assert scale == 80, scale      # 40 doubled
assert tracks >= 1, tracks     # the demo's aircraft ahead are on the scope
# The warning receiver: the demo's hostile radars are on its rings.
rwr = public.rwr
near, far = [s.symbol for s in rwr.near_slots], [s.symbol for s in rwr.far_slots]
print("rwr active", rwr.rwr_active, "near", near, "far", far)
assert rwr.rwr_active == 1 and any(near + far), (near, far)
PY
# The radar's target is what the target view (F8) follows: with a target it leaves
# the cockpit; with the radar off there is no target and the cockpit stays.
top_band_differs() {  # two 8-bit BMPs: do their top 40 rows differ?
    python3 - "$1" "$2" <<'PY'
import sys
from e2e_files import Frame
def top(path):
    f = Frame(path)
    b, off, w, h = f.data, f.offset, f.width, f.height
    stride = (w + 3) & ~3
    rows = b[off:off + stride * abs(h)]
    return rows[-stride * 40:] if h > 0 else rows[:stride * 40]  # bottom-up files end with the top row
sys.exit(0 if top(sys.argv[1]) != top(sys.argv[2]) else 1)
PY
}
top_band_differs "$work/fly/cockpit.bmp" "$work/fly/target.bmp" || fail "the target view did not follow the radar's target"
cp -r "$data" "$work/off"
cat >"$work/off.script" <<'SCRIPT'
650 mouse 586 439 1
654 mouse 586 439 0
2081 shot cockpit.bmp
2098 key F8 press
2167 shot target.bmp
2236 quit
SCRIPT
e2e_game "$work/off" off 10000 >/dev/null
[ -s "$work/off/target.bmp" ] || { cat "$work/off.err"; fail "no shot without the radar"; }
top_band_differs "$work/off/cockpit.bmp" "$work/off/target.bmp" && fail "a target view without a radar target"
echo "radar: ok"

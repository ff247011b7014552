#!/usr/bin/env bash
# The second monochrome display in a headless flight of the demo mission: with
# the adapter fitted (GAME_MONO=1) its monitor is dark before the flight, shows
# the framed debug page once flying, the radar page after one press of 7, and
# the debug page again after Shift+7, with its view readout after Alt+7;
# without the adapter the same script flies on and no page is written.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin mono

script='100 monoshot title.bmp
650 mouse 586 439 1
654 mouse 586 439 0
1290 monoshot debug.bmp
1307 key R press
1324 key 7 press
1548 monoshot radar.bmp
1565 text &
1582 key Left Alt down
1585 key 7 press
1592 key Left Alt up
1720 monoshot view.bmp
1736 quit'

fly() {  # fly NAME [ENV=VALUE ...]: the script in a fresh copy of the data; prints the exit status
    local name=$1
    shift
    cp -r "$data" "$work/$name"
    printf '%s\n' "$script" >"$work/$name.script"
    e2e_game "$work/$name" "$name" 5000 "$@"
}

code=$(fly fitted GAME_MONO=1)
[ "$code" = 0 ] || { cat "$work/fitted.err"; fail "the flight with the second display ended with $code, not 0"; }
grep -q "runtime error" "$work/fitted.err" && { cat "$work/fitted.err"; fail "undefined behaviour reported"; }
python3 - "$work/fitted" <<'PY' || fail "the second display's pages are not as flown"
import sys
from e2e_files import BMP_FILE_HEADER, BMP_INFO_HEADER
def page(name):
    b = open(f"{sys.argv[1]}/{name}", "rb").read()
    off = BMP_FILE_HEADER.view(b).data_offset
    info = BMP_INFO_HEADER.view(b, BMP_FILE_HEADER.size)
    w, h = info.width, info.height
    assert (w, h) == (720, 348) and info.bits_per_pixel == 8, (name, w, h)
    rows = [b[off + r * 720:off + (r + 1) * 720] for r in range(348)][::-1]  # bottom-up
    return [[v != 0 for v in row] for row in rows]
def lit(p, x0, y0, x1, y1):  # lit pixels in the box, both corners included
    return sum(p[y][x] for y in range(y0, y1 + 1) for x in range(x0, x1 + 1))

title = page("title.bmp")
assert lit(title, 0, 0, 719, 347) == 0, "the monitor shows something before the flight"
for name in ("debug.bmp", "radar.bmp", "view.bmp"):
    p = page(name)
    # The frame: the four border lines, whole.
    assert lit(p, 36, 20, 683, 20) == 648 and lit(p, 36, 327, 683, 327) == 648, name
    assert lit(p, 36, 20, 36, 327) == 308 and lit(p, 683, 20, 683, 327) == 308, name
    print(name, "lit inside the frame:", lit(p, 37, 21, 682, 326))
debug, radar = page("debug.bmp"), page("radar.bmp")
# The debug page's title "OFF" (three cells from (42, 24)); the radar page
# draws its scale, arrows, range and horizon inside the frame.
assert lit(debug, 42, 24, 69, 31) > 10, "no title on the debug page"
assert lit(debug, 72, 21, 682, 326) == 0, "the debug page without a view is more than its title"
assert lit(radar, 37, 21, 682, 326) > 300, "the radar page is nearly blank"
assert lit(radar, 197, 321, 521, 326) >= 30, "no azimuth scale on the radar page"
# The readout: title "VIEW", lines of text from x 200 down the page.
view = page("view.bmp")
assert lit(view, 42, 24, 79, 31) > lit(debug, 42, 24, 79, 31), "the title is not VIEW"
rows = [y for y in range(30, 320, 10) if lit(view, 200, y, 682, y + 7) > 0]
assert len(rows) >= 10, f"the view readout has {len(rows)} lines"
PY

code=$(fly absent)
[ "$code" = 0 ] || { cat "$work/absent.err"; fail "the flight without the second display ended with $code, not 0"; }
[ -e "$work/absent/debug.bmp" ] && fail "a page written without an adapter"
grep -q "no second display is fitted" "$work/absent.err" || { cat "$work/absent.err"; fail "no word of the missing adapter"; }
echo "mono: ok"

#!/usr/bin/env bash
# A portrait the player made with a paint program (ImageMagick's BMP: 99
# pixels wide, rows padded to 4 bytes) in his pilots folder, headless on a copy
# of the demo data: a new pilot is added, the picture page shows that portrait,
# and every pixel of it is on the screen where the page puts it, as a reader
# of the format written here in Python decodes the file. A portrait larger
# than the page's 100 x 120 panel (639 x 240, as a paint program saves it)
# shows the panel's part only: the page around it, its "+" and GO among it,
# is as the page with the small portrait draws it.
set -uo pipefail
game=$1
data=$2
bmp2png=$3
portrait=$4
. "$(dirname "$0")/lib.sh"
e2e_fresh portrait PORTRAIT_SHOTS
# The first picture of the folder, the one a new pilot is shown first.
cp "$portrait" "$c/pilots/pilot1.bmp"
{
    click 600 50 372          # PILOTS
    click 700 150 429         # the new pilot's name
    echo "720 text MYFACE"
    echo "760 key Return press"
    click 800 147 457         # ADD: the picture page opens on the first picture
    echo "880 shot picture.bmp"
    click 950 586 439         # done: back to the pilots
    echo "990 shot pilots.bmp"
    click 1000 586 439        # done: the main page
    click 1100 588 373        # QUIT
    echo "1400 key Return press"
} >"$work/run.script"
code=$(e2e_run "$c" run 3000)
e2e_sane run
[ "$code" = 0 ] || { tail -5 "$work/run.err"; fail "quitting ended with $code, not 0"; }
[ -s "$c/picture.bmp" ] || fail "no picture.bmp"
grep -q "^MYFACE@.*@hd:pilots\\\\pilot1.bmp" "$c/pilots/pilots.lst" ||
    fail "the new pilot does not have the portrait: $(cat "$c/pilots/pilots.lst")"
python3 - "$c/picture.bmp" "$portrait" <<'PY' || fail "the portrait is not on the picture page as drawn"
import sys
from e2e_files import Frame
frame, portrait = Frame(sys.argv[1]), Frame(sys.argv[2])
assert (portrait.width, abs(portrait.height)) == (99, 120), (portrait.width, portrait.height)
# The page's picture panel: 100 x 120 at (390, 352); colour 0 lets the page show through.
wrong = [(x, y) for y in range(120) for x in range(99)
         if portrait.at(x, y) != 0 and frame.at(390 + x, 352 + y) != portrait.at(x, y)]
drawn = sum(1 for y in range(120) for x in range(99) if portrait.at(x, y) != 0)
if wrong or drawn < 99 * 120 // 2:
    sys.exit(f"{len(wrong)} of {drawn} portrait pixels wrong, the first at {wrong[:1]}")
PY

# The large portrait, on a fresh copy of the demo data, by the same steps.
big="$work/big"
cp -r "$data" "$big"
python3 - "$big/pilots/pilot1.bmp" <<'PY'
import struct, sys
w, h = 639, 240
stride = (w + 3) & ~3
rows = b"".join(bytes(1 + (x * 3 + y) % 200 for x in range(w)) + bytes(stride - w) for y in range(h))
palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
head = struct.pack("<2sIHHI", b"BM", 1078 + len(rows), 0, 0, 1078)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
open(sys.argv[1], "wb").write(head + info + palette + rows)
PY
cp "$work/run.script" "$work/large.script"
code=$(e2e_run "$big" large 3000)
e2e_sane large
[ "$code" = 0 ] || { tail -5 "$work/large.err"; fail "quitting with the large portrait ended with $code, not 0"; }
cp "$big/picture.bmp" "$c/picture-large.bmp"
python3 - "$c/picture.bmp" "$big/picture.bmp" <<'PY' || fail "the large portrait is not held to its panel"
import sys
from e2e_files import Frame
small, large = Frame(sys.argv[1]), Frame(sys.argv[2])
inside = lambda x, y: 390 <= x < 490 and 352 <= y < 472
outside = [(x, y) for y in range(480) for x in range(640) if not inside(x, y) and large.at(x, y) != small.at(x, y)]
# The panel shows the picture's top-left part; its rows are stored bottom first.
wrong = [(x, y) for y in range(120) for x in range(100)
         if large.at(390 + x, 352 + y) != 1 + (x * 3 + (239 - y)) % 200]
if outside or wrong:
    sys.exit(f"{len(outside)} pixels changed outside the panel (the first at {outside[:1]}), "
             f"{len(wrong)} of the panel's wrong (the first at {wrong[:1]})")
PY
keep_shots
echo "portrait: the player's own portrait is drawn whole on the picture page, a larger one within its panel"

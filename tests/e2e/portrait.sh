#!/usr/bin/env bash
# A portrait the player made with a paint program (ImageMagick's BMP: 99
# pixels wide, rows padded to 4 bytes) in his pilots folder, headless on a copy
# of the demo data: a new pilot is added, the picture page shows that portrait,
# and every pixel of it is on the screen where the page puts it, as a reader
# of the format written here in Python decodes the file.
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
keep_shots
echo "portrait: the player's own portrait is drawn whole on the picture page"

#!/usr/bin/env bash
# A damaged saved mission, headless on a copy of the demo data: the demo pilot
# saves his flight from the pause menu and ends it; then the save is cut to
# 0 B, 1 B and half its length, or overwritten with other bytes, and chosen on
# the missions page's saved list, and FLY pressed. Each time the Control Center
# tells it in its error box, refuses it, and goes on (no fatal report, no
# exit); the file is kept as it was. The save whole is chosen and flown.
set -uo pipefail
game=$1
data=$2
bmp2png=${3:-}
. "$(dirname "$0")/lib.sh"
e2e_fresh saves SAVES_SHOTS

# ---- The flight, saved and ended.
e2e_saved_flight

box_shown() {  # box_shown FRAME: the error box's top and bottom rows, where no text goes, are on the frame
    python3 - "$1" "$data/bmps/errorbox.bmp" "$(dirname "$0")/../../tools/scripts" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from bmp2png import read_bmp
from e2e_files import Frame
frame = Frame(sys.argv[1])
w, h, box, _ = read_bmp(sys.argv[2])
for y in (0, h - 1):
    assert all(frame.at(224 + x, 328 + y) == box[y][x] for x in range(w)), y
PY
}

# ---- The save damaged, chosen and flown: told, refused, kept.
choose_and_fly() {  # script lines: the first saved mission chosen, FLY; the box of the choice at 1130
    click 600 50 452          # MISSIONS
    click 650 135 440         # saved
    click 700 160 368         # the first saved mission
    echo "780 shot $1-chosen.bmp"
    click 800 320 410         # OK
    click 850 586 439         # done
    click 900 320 410         # OK, if the page says why it stays
    click 950 586 439         # FLY
    echo "1030 shot $1-fly.bmp"
    click 1100 320 410        # OK
    echo "1200 quit"
}
for cut in empty one half noise; do
    case $cut in
        empty) : >"$save" ;;
        one) head -c 1 "$whole" >"$save" ;;
        half) head -c $(($(stat -c %s "$whole") / 2)) "$whole" >"$save" ;;
        noise) python3 -c "import random, sys; random.seed(87); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range($(stat -c %s "$whole"))))" >"$save" ;;
    esac
    kept=$(md5sum <"$save")
    choose_and_fly "$cut" >"$work/$cut.script"
    code=$(e2e_run "$c" "$cut" 3000)
    e2e_sane "$cut"
    ! grep -q "Abnormal exit\|restore file" "$work/$cut.out" "$work/$cut.err" ||
        { cat "$work/$cut.err"; fail "$cut: the damaged save ended the program"; }
    [ "$code" = 0 ] || { tail -5 "$work/$cut.err"; fail "$cut: the run ended with $code, not 0 (closed)"; }
    grep -q "Saved mission damaged: c:theater\\\\qor\\\\saved\\\\00010001.sav, kept as it is" "$work/$cut.err" ||
        { cat "$work/$cut.err"; fail "$cut: the damaged save was not told"; }
    box_shown "$work/c/$cut-chosen.bmp" || fail "$cut: no error box when the save was chosen"
    [ "$(md5sum <"$save")" = "$kept" ] || fail "$cut: the damaged save was changed"
done

# ---- The same save whole is chosen and flown.
cp "$whole" "$save"
{
    click 600 50 452
    click 650 135 440
    click 700 160 368
    echo "780 shot whole-chosen.bmp"
    click 800 586 439         # done
    click 900 586 439         # FLY
    echo "1700 key Escape press"
    echo "1800 key Down press"
    echo "1810 key Return press"   # END MISSION
    echo "2100 key Return press"
} >"$work/restored.script"
code=$(e2e_run "$c" restored 4000)
e2e_sane restored
[ "$code" = 3 ] || { tail -5 "$work/restored.err"; tail -5 "$work/restored.out"; fail "the whole save's flight ended with $code, not 3"; }
! grep -q "Saved mission damaged" "$work/restored.err" || fail "the whole save was refused"
! box_shown "$work/c/whole-chosen.bmp" 2>/dev/null || fail "an error box when the whole save was chosen"
keep_shots
echo "saves: a save cut to 0 B, 1 B, half, or overwritten is told and refused; whole, it is flown"

#!/usr/bin/env bash
# The Control Center used as a player would, headless on a copy of the demo
# data: a new pilot is created and given a picture, the demo theater and its
# first mission are chosen, a missile is hung on station 1, the flight is
# flown and ended from the pause menu, and the next run shows the pilot's
# record with the debriefing in the pilot's file.
set -uo pipefail
game=$1
data=$2
bmp2png=$3
. "$(dirname "$0")/lib.sh"
e2e_begin frontend
keep_frontend_shots() { [ -z "${FRONTEND_SHOTS:-}" ] || e2e_pngs "$work/c" "$FRONTEND_SHOTS" "$bmp2png"; }
e2e_on_fail=keep_frontend_shots
cp -r "$data" "$work/c"
run() { e2e_run "$work/c" "$1" "${MAX_TICKS:-10000}"; }  # run NAME: the game on the shared copy; prints the exit status
{
    click 600 50 372          # PILOTS
    click 700 150 429         # the new pilot's name
    echo "720 text NOVA"
    echo "760 key Return press"
    click 800 147 457         # ADD: the picture page opens
    echo "880 shot picture.bmp"
    click 900 367 412         # the next picture
    click 950 586 439         # done: back to the pilots
    echo "990 shot pilots.bmp"
    click 1000 586 439        # done: the main page
    click 1100 50 412         # THEATERS
    click 1150 60 378         # the first theater
    click 1250 586 439
    click 1350 50 452         # MISSIONS
    click 1400 160 368        # the first mission
    echo "1480 shot missions.bmp"
    click 1500 586 439
    click 1600 305 372        # ORDNANCE
    click 1650 180 370        # the first air-to-air store
    click 1700 410 314        # station 1
    echo "1780 shot ordnance.bmp"
    click 1800 586 439
    echo "1880 shot main.bmp"
    click 1900 586 439        # FLY
    echo "2900 key Escape press"
    echo "3000 key Down press"
    echo "3010 key Return press"
    echo "3310 key Return press"
} >"$work/first.script"
code=$(run first)
[ "$code" = 3 ] || { tail -5 "$work/first.err"; fail "the flight ended with $code, not 3 (End Mission)"; }
grep -q "^NOVA@qorp0003.plt@hd:pilots\\\\pilot2.bmp" "$work/c/pilots/pilots.lst" ||
    fail "the new pilot is not in the roster: $(cat "$work/c/pilots/pilots.lst")"
[ -f "$work/c/pilots/qorp0003.pts" ] || fail "no saved-mission list for the new pilot"
[ -s "$work/c/pilots/qorp0003.plt" ] || fail "no pilot file for the new pilot"
python3 - "$work/c/pilots/qorp0003.plt" <<'PY' || fail "the pilot file holds no debriefing"
import sys
from e2e_files import PILOT_FILE_ENTRY, PILOT_FILE_HEAD
b = open(sys.argv[1], 'rb').read()
head = PILOT_FILE_HEAD.view(b)
assert head.name.strip() == b'NOVA', head.name
assert head.entry_count == 1
assert b'demo1.msn' in PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size).mission
PY

# DIFFICULTY: a preset changes the page; CANCEL brings back the page as it
# opened, whole, at once (by the next frame but a few); it stays on the page.
{
    click 600 305 412         # DIFFICULTY
    echo "690 mouse 620 10 0"
    echo "700 shot diff-open.bmp"
    click 750 510 382         # the Training preset
    echo "840 mouse 620 10 0"
    echo "850 shot diff-training.bmp"
    click 900 586 391         # CANCEL
    echo "930 mouse 620 10 0"
    echo "940 shot diff-cancel.bmp"
    click 1000 586 439        # back to the main page
    click 1100 588 373        # QUIT
    echo "1400 key Return press"
} >"$work/difficulty.script"
code=$(run difficulty)
[ "$code" = 0 ] || { tail -5 "$work/difficulty.err"; fail "the difficulty run ended with $code, not 0"; }
python3 - "$work/c" <<'PY' || fail "CANCEL did not bring the difficulty page back as it opened"
import sys
from e2e_files import Frame
def panel(name):  # the page's buttons
    f = Frame(sys.argv[1] + "/" + name + ".bmp")
    return [f.at(x, y) for y in range(360, 475) for x in range(60, 530)]
opened, training, cancelled = panel("diff-open"), panel("diff-training"), panel("diff-cancel")
assert training != opened, "the preset changed nothing"
assert cancelled == opened, "after CANCEL the page is not the one that opened"
PY

{
    click 600 468 372         # RECORD
    echo "700 shot record.bmp"
    click 750 620 150         # the active-duty tab
    click 800 620 240         # the training tab
    echo "880 shot summary.bmp"
    click 900 620 400         # back to the main page
    click 1000 588 373        # QUIT
    echo "1300 key Return press"
} >"$work/second.script"
code=$(run second)
[ "$code" = 0 ] || { tail -5 "$work/second.err"; fail "quitting ended with $code, not 0"; }
for shot in picture pilots missions ordnance main; do [ -s "$work/c/$shot.bmp" ] || fail "no $shot.bmp"; done
for shot in record summary diff-open diff-cancel; do [ -s "$work/c/$shot.bmp" ] || fail "no $shot.bmp"; done
keep_frontend_shots
echo "frontend: a new pilot flew and has the debriefing in the record"

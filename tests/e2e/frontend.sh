#!/usr/bin/env bash
# The Control Center used as a player would, headless on a copy of the demo
# data: a new pilot is created and given a picture, the demo theater and its
# first mission are chosen, a missile is hung on station 1, the flight is
# flown and ended from the pause menu, and the next run shows the pilot's
# record with the debriefing in the pilot's file. A last run shows the medals
# his career file is given, each as itself, on the record and the summary.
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
# The medals: the new pilot's career given medals 1, 3 and 5 (three, two and
# one of them; count 0 is never used) and his mission medals 1 and 5. The
# record shows each medal's own picture with its count, in that order from
# the first panel, and nothing in the last two; the mission summary names
# them "PH MH".
python3 - "$work/c/pilots/qorp0003.plt" <<'PY'
import sys
from e2e_files import PILOT_FILE_ENTRY, PILOT_FILE_HEAD
b = bytearray(open(sys.argv[1], 'rb').read())
PILOT_FILE_HEAD.view(b).pilot.medals = (0, 3, 0, 2, 0, 1)
PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size).result.medals = (0, 1, 0, 0, 0, 1)
open(sys.argv[1], 'wb').write(b)
PY
{
    click 600 468 372         # RECORD
    echo "690 mouse 620 10 0" # the pointer off the medals
    echo "700 shot medals.bmp"
    click 750 620 240         # the training tab
    echo "880 shot medals-summary.bmp"
    click 900 620 400         # back to the main page
    click 1000 588 373        # QUIT
    echo "1300 key Return press"
} >"$work/medals.script"
code=$(run medals)
[ "$code" = 0 ] || { tail -5 "$work/medals.err"; fail "the medals run ended with $code, not 0"; }
python3 - "$work/c" <<'PY' || fail "the record does not show the medals awarded"
import sys
from e2e_files import Frame
root = sys.argv[1]
frame = Frame(root + "/medals.bmp")
def panel(i):  # the medal panel i (80 x 92 at x 70 + 90 i, y 315)
    return [frame.at(70 + 90 * i + x, 315 + y) for y in range(92) for x in range(80)]
def medal(n):
    m = Frame(root + "/bmps/medal%d.bmp" % n)
    return [m.at(x, y) for y in range(92) for x in range(80)]
for i, n in enumerate((1, 3, 5)):
    assert panel(i) == medal(n), "panel %d is not medal %d" % (i, n)
for i in (3, 4):
    assert len(set(panel(i))) == 1, "panel %d is not empty" % i
PY
for slot in 0:3 1:2 2:1; do
    python3 "$(dirname "$0")/frame_text.py" "$work/c/medals.bmp" "$work/c/bmps/courier.bmp" \
        $((104 + 90 * ${slot%:*})) 417 40 30 2 "${slot#*:}" >/dev/null || fail "medal panel ${slot%:*} does not count ${slot#*:}"
done
python3 "$(dirname "$0")/frame_text.py" "$work/c/medals-summary.bmp" "$work/c/bmps/courier.bmp" 371 76 200 30 2 "PH MH" \
    >/dev/null || fail "the mission summary does not name the medals PH MH"
keep_frontend_shots
echo "frontend: a new pilot flew and has the debriefing in the record"

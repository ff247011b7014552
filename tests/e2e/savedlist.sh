#!/usr/bin/env bash
# A saved-mission list naming missions the data does not have, headless on a
# copy of the demo data: the demo pilot saves his flight from the pause menu
# and ends it; then his list gets, beside that good entry, one naming a
# mission file that is not there and one whose mission field is 3,000
# characters long, each with a whole save of its own. MISSIONS, then SAVED:
# the page lists all three (the two bad ones by their cause); each bad one,
# chosen, is told in the error box with its cause and refused, and REMOVE
# takes it off the list with its save; the good one is then chosen and flown
# to the debriefing. Nothing ends the game.
set -uo pipefail
game=$1
data=$2
bmp2png=${3:-}
. "$(dirname "$0")/lib.sh"
e2e_fresh savedlist SAVEDLIST_SHOTS

# ---- The flight, saved and ended.
e2e_saved_flight
list="$c/pilots/qorp0001.pts"
good=$(sed -n 2p "$list" | tr -d '\r')
case $good in *'@hd:theater\qor\saved\00010001.sav@'*) ;; *) fail "the saved list's entry is not the save's: $good" ;; esac
for n in 2 3; do cp "$whole" "$c/theater/qor/saved/0001000$n.sav"; done
python3 - "$list" <<'PY' || fail "the list could not be made"
import sys
path = sys.argv[1]
lines = open(path, 'rb').read().split(b'\r\n')
good = lines[1]
fields = good.split(b'@')
def entry(save, mission):
    return b'@'.join([fields[0], b'hd:theater\\qor\\saved\\%s.sav' % save, mission] + fields[3:])
gone = entry(b'00010002', b'hd:theater\\qor\\gone.msn')
long = entry(b'00010003', b'hd:theater\\qor\\' + b'x' * 3000 + b'.msn')
open(path, 'wb').write(b'\r\n'.join([b'0003', long, good, gone, b'#']))
PY

row() {  # the list's row N (1 first): its y on the page
    echo $((370 + 14 * ($1 - 1)))
}
{
    click 600 50 452                # MISSIONS
    click 650 135 440               # saved
    echo "720 shot listed.bmp"
    click 760 160 "$(row 1)"        # the name too long
    echo "800 shot long-chosen.bmp"
    click 850 320 410               # OK
    click 900 586 359               # REMOVE
    echo "960 shot long-removed.bmp"
    click 1000 160 "$(row 2)"       # the missing mission
    echo "1040 shot gone-chosen.bmp"
    click 1100 320 410              # OK
    echo "1130 shot gone-marked.bmp"
    click 1150 586 359              # REMOVE
    echo "1210 shot gone-removed.bmp"
    click 1250 160 "$(row 1)"       # the good one
    echo "1290 shot good-chosen.bmp"
    click 1350 586 439              # done
    click 1450 586 439              # FLY
    echo "2250 key Escape press"
    echo "2350 key Down press"
    echo "2360 key Return press"    # END MISSION
    echo "2650 key Return press"
} >"$work/list.script"
code=$(e2e_run "$c" list 4500)
e2e_sane list
! grep -q "Abnormal exit\|fatal error\|restore file" "$work/list.out" "$work/list.err" ||
    { cat "$work/list.err"; fail "the list ended the program"; }
[ "$code" = 3 ] || { tail -5 "$work/list.err"; fail "the good entry's flight ended with $code, not 3 (debriefing)"; }
grep -q "Mission file missing: c:theater\\\\qor\\\\gone.msn, not flown" "$work/list.err" ||
    { cat "$work/list.err"; fail "the missing mission was not told"; }
grep -q "Mission name damaged: hd:theater\\\\qor\\\\xxxx*, not flown" "$work/list.err" ||
    { cat "$work/list.err"; fail "the name too long was not told"; }
! grep -q "Saved mission" "$work/list.err" || { cat "$work/list.err"; fail "a save was refused"; }
box_says "$c/gone-chosen.bmp" "MISSION FILE MISSING:" 'C:THEATER\QOR\GONE.MSN' "NOT FLOWN" ||
    fail "the error box does not say why the missing mission was refused"
box_says "$c/long-chosen.bmp" "MISSION NAME DAMAGED:" 'HD:THEATER\QOR\XXXXXXXXXXXXXX...' "NOT FLOWN" ||
    fail "the error box does not say why the name too long was refused"
[ "$(tr -d '\r' <"$list")" = "$(printf '0003\n%s\n#' "$good")" ] || { od -c "$list" | head; fail "the list is not the good entry alone"; }
for n in 2 3; do [ ! -e "$c/theater/qor/saved/0001000$n.sav" ] || fail "the removed entry's save 0001000$n.sav is still there"; done
[ -s "$c/theater/qor/saved/00010001.sav" ] || fail "the good entry's save is gone"
keep_shots
echo "savedlist: entries naming a missing mission or a name too long are listed, refused with their cause and removed; the good one beside them flies"

#!/usr/bin/env bash
# Whole flights run headless on copies of the demo data: the pause menu's
# choices and their exit codes, saving the mission, a screen shot, the pilot's
# debriefing, and the final mission's codes.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin flight

# The flight starts about 1200 ticks in (title, the Control Center's fly
# button clicked at 650, loading pictures).
fly() {  # fly NAME SCRIPT: the game in a fresh copy of the data; prints the exit status
    local name=$1 script=$2
    [ -d "$work/$name" ] || cp -r "$data" "$work/$name"
    printf '650 mouse 586 439 1\n654 mouse 586 439 0\n%s\n' "$script" >"$work/$name.script"
    e2e_game "$work/$name" "$name" 11000
}
pause_then() {  # the pause menu opened at tick 1600, then DOWNS downs and Enter
    local downs=$1 t=1700 lines="1600 key Escape press"
    for ((i = 0; i < downs; i++)); do lines+=$'\n'"$t key Down press"; t=$((t + 10)); done
    lines+=$'\n'"$t key Return press"$'\n'"$((t + 300)) key Return press"
    printf '%s' "$lines"
}

# End Mission: back to the control centre (3), and the pilot's file has its debriefing.
code=$(fly back "$(pause_then 1)")
[ "$code" = 3 ] || { cat "$work/back.err"; fail "End Mission ended with $code, not 3"; }
cmp -s "$data/pilots/qorp0001.plt" "$work/back/pilots/qorp0001.plt" && fail "the pilot file did not change"
[ -f "$work/back/pilots/qorp0001.bak" ] || fail "no backup of the pilot file"

# Exit to DOS from the pause menu: the farewell picture waits for a key, then 0.
code=$(fly dos "$(pause_then 3)")
[ "$code" = 0 ] || fail "Exit to DOS ended with $code, not 0"
grep -q "Have A Nice Day" "$work/dos.out" || fail "no farewell line"

# Save the current state, see it saved, then leave; a screen shot on Alt+/ before.
code=$(fly save "1400 key Left Alt down
1401 key / press
1405 key Left Alt up
1600 key Escape press
1700 key Down press
1710 key Down press
1720 key Return press
1800 key Down press
1810 key Return press
2100 key Return press")
[ -s "$work/save/theater/qor/saved/00010001.sav" ] || fail "the mission was not saved"
grep -q "00010001.sav" "$work/save/pilots/qorp0001.pts" || fail "the save is not in the pilot's list"
grep -q "OWNSHIP_SAVE" "$work/save/theater/qor/saved/00010001.sav" || fail "the save holds no ownship section"
[ -s "$work/save/shots/shot0.bmp" ] || fail "no screen shot"
[ "$(cat "$work/save/shots/demo.inf")" = 1 ] || fail "the shot counter did not move on"
[ "$code" = 0 ] || fail "leaving after the save ended with $code, not 0"

# The campaign's final mission (a general's, naming Jorvel): goals not met give 11
# back to the control centre and 41 out to DOS; met (a minute flown), 10 and 40
# after the farewell picture and voice (the pause at 8500 comes 73 s into the
# flight).
final() {
    cp -r "$data" "$work/$1"
    python3 - "$work/$1/qd_exp.dat" <<'PY'
import sys
from e2e_files import GAME_STATE, OPTION_BLOCK
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
game_state = GAME_STATE.view(b)
game_state.mission_file = b'hd:theater\\qor\\final.msn'
# The final mission is flown at "Ace" only: every option at its hardest, the
# on/off ones (before the flight model) on, the three-way ones at 2.
for name in OPTION_BLOCK.fields:
    setattr(game_state.option_block, name, 2 if OPTION_BLOCK.offset(name) >= OPTION_BLOCK.offset("flight_model") else 1)
open(p, 'wb').write(b)
PY
}
final final_back
code=$(fly final_back "$(pause_then 1)")
[ "$code" = 11 ] || { cat "$work/final_back.err"; fail "the final mission's early End Mission ended with $code, not 11"; }
final final_dos
code=$(fly final_dos "$(pause_then 3)")
[ "$code" = 41 ] || fail "the final mission's early Exit to DOS ended with $code, not 41"
final final_won
code=$(fly final_won "8500 key Escape press
8700 key Down press
8710 key Return press
9900 key Return press")
[ "$code" = 10 ] || { cat "$work/final_won.err"; fail "the final mission flown through ended with $code, not 10"; }
final final_won_dos
code=$(fly final_won_dos "8500 key Escape press
8700 key Down press
8710 key Down press
8720 key Down press
8730 key Return press
9000 key Return press
10200 key Return press")
[ "$code" = 40 ] || { cat "$work/final_won_dos.err"; fail "the final mission flown through, then Exit to DOS, ended with $code, not 40"; }
echo "flight: all paths behaved"

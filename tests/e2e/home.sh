#!/usr/bin/env bash
# The player's files outlive the game's data. On a data root of its own and a
# player's folder that does not exist yet (as on a first start):
#   1. the first start makes the player's folder from the demo data; a new
#      pilot is created and flies the Sweep, saves it from the pause menu and
#      ends the mission (the career file gets its first entry);
#   2. the game starts again for the debriefing, as the launcher does, and quits;
#   3. the data root is thrown away and generated again by mkdata, as a
#      rebuild or `rm -rf build` does;
#   4. the game starts again: the pilot is in the roster, and the career, the
#      saved-mission list and the save are byte for byte as they were.
# The data root is never written: every file the game wrote is in the
# player's folder. HOME_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 mkdata=$3 sources=$4 bmp2png=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_begin home
c="$work/c" p="$work/player"
shots="$work/shots"
mkdir -p "$shots"
keep_shots() { [ -z "${HOME_SHOTS:-}" ] || e2e_pngs "$shots" "$HOME_SHOTS" "$bmp2png"; }
e2e_on_fail=keep_shots
cp -r "$data" "$c"
rm -f "$c/.stamp"

run() {  # run NAME TICKS: the game on the data root $c and the player's folder $p; prints its status
    e2e_game "$c" "$1" "$2" GAME_PLAYER_DIR="$p"
}
pilot=qorp0003  # the roster's counter stands at 2 in the demo data
end_mission() { keys "$1" 10 Escape; keys $(($1 + 100)) 10 Down Return; }

# ---- 1. A new pilot flies the Sweep, saves and ends it ----
{
    click 600 50 372          # PILOTS
    click 700 150 429         # the new pilot's name
    echo "720 text NOVA"
    echo "760 key Return press"
    click 800 147 457         # ADD: the picture page opens
    click 950 586 439         # done: back to the pilots
    click 1000 586 439        # done: the main page
    click 1100 50 412         # THEATERS
    click 1150 60 378         # the first theater
    click 1250 586 439
    click 1350 50 452         # MISSIONS
    click 1380 135 380        # training
    click 1400 160 368        # the first training mission: the Sweep
    click 1500 586 439
    click 1600 586 439        # FLY: the flight starts about 550 ticks later
    echo "2300 shot $shots/flying.bmp"
    save_and_continue 2400
    end_mission 2600
    keys 3000 10 Return
} >"$work/first.script"
[ ! -e "$p" ] || fail "the player's folder is there before the first start"
code=$(run first 8000)
e2e_sane first
[ "$code" = 3 ] || { tail -5 "$work/first.err"; fail "the flight ended with $code, not 3"; }
[ -d "$p" ] || fail "the first start made no player's folder"
grep -q "^NOVA@$pilot.plt@" "$p/pilots/pilots.lst" || fail "the new pilot is not in the player's roster"
[ -s "$p/pilots/$pilot.plt" ] || fail "no career file in the player's folder"
save="$p/theater/qor/saved/00030001.sav"
[ -s "$save" ] || fail "the save is not in the player's folder: $(ls -R "$p")"
grep -q 'saved\\00030001.sav@' "$p/pilots/$pilot.pts" || fail "the save is not in the pilot's list"
python3 - "$p/pilots/$pilot.plt" <<'PY' || fail "the career file holds no flown mission"
import sys
from e2e_files import PILOT_FILE_HEAD
head = PILOT_FILE_HEAD.view(open(sys.argv[1], 'rb').read())
assert head.name.lstrip().startswith(b'NOVA'), head.name
assert head.entry_count == 1, "flown missions %d" % head.entry_count
PY

# ---- 2. The debriefing's start, then quit ----
{
    click 600 588 373         # QUIT
    echo "900 key Return press"
} >"$work/second.script"
code=$(run second 3000)
e2e_sane second
[ "$code" = 0 ] || { tail -5 "$work/second.err"; fail "quitting ended with $code, not 0"; }
# Nothing of the player's went into the data root.
grep -q NOVA "$c/pilots/pilots.lst" && fail "the data root's roster was written"
[ -z "$(ls "$c/theater/qor/saved")" ] || fail "a save went into the data root"
[ ! -e "$c/pilots/$pilot.plt" ] || fail "the career went into the data root"
cp -r "$p" "$work/before"

# ---- 3. The data generated again ----
rm -rf "$c"
"$mkdata" "$sources" "$c" >"$work/mkdata.out" 2>&1 || { cat "$work/mkdata.out"; fail "mkdata failed"; }

# ---- 4. Started again: the pilot and the career are there ----
{
    click 600 50 372          # PILOTS
    echo "700 shot $shots/pilots.bmp"
    click 750 586 439         # done
    click 850 588 373         # QUIT
    echo "1150 key Return press"
} >"$work/third.script"
code=$(run third 3000)
e2e_sane third
[ "$code" = 0 ] || { tail -5 "$work/third.err"; fail "the start after the new data ended with $code, not 0"; }
for f in pilots/pilots.lst "pilots/$pilot.plt" "pilots/$pilot.pts" theater/qor/saved/00030001.sav; do
    cmp -s "$work/before/$f" "$p/$f" || fail "$f changed across the new data"
done
python3 "$here/frame_text.py" "$shots/pilots.bmp" "$c/bmps/euro.bmp" 123 364 200 30 2 NOVA >/dev/null ||
    fail "the pilots page does not show NOVA after the new data"
keep_shots
echo "home: NOVA's roster line, career, saved list and save came through the data generated again"

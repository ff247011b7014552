#!/usr/bin/env bash
# A player's folder damaged from inside, headless, with the folder apart from
# the data root as a player's install has it. A damaged file costs nothing
# else, and the player is told:
#   - a save without its world (the bookkeeper's section renamed) or of random
#     bytes is told in the error box and refused when it is chosen, the game
#     goes on, the save is kept and the career stays as it was;
#   - a save restores into its own pilot only: a second pilot whose saved list
#     names the first pilot's save is told it is another pilot's and refused
#     the same way, and no career or backup changes;
#   - a damaged roster (random bytes, cut short) is told in the Control
#     Center's error box and kept as pilots.dmg; a new pilot then takes files
#     of his own, never another pilot's;
#   - a roster line whose pilot has no saved-mission list opens the Control
#     Center with an empty list;
#   - a damaged saved-mission list is told and kept as .dmg;
#   - the pilot of the last run with a damaged career: told in the box at the
#     start (its OK only closes it); the damaged-pilot box: OK puts the backup
#     into the very file the game reads (the damaged file kept as .dmp first), and the click reaches no
#     button under the box;
#   - a roster picture that is not there: the game starts, told once;
#   - a roster picture cut short in the pilots folder: the game starts, the
#     picture is not offered, told once;
#   - a FIFO in the pilots folder standing for a roster picture (opened, it
#     would wait for a writer for ever): the game starts, the FIFO is not
#     read, not offered, told once;
#   - the call signs as a FIFO or a folder (they stopped the game at every
#     start): told once in the box, kept, and the demo data's call signs
#     offered;
#   - the settings and the remembered pilot's career as FIFOs: told once in
#     the box at the start, kept through a flight and its end (the settings
#     and the career not written over them), the demo data's settings read;
#   - a player's folder that cannot be made (a file in its place, no HOME) is
#     told in the window at start, naming the folder.
# DAMAGE_SHOTS=<folder> keeps the frames as PNG.
set -uo pipefail
game=$1 data=$2 bmp2png=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_begin damage
c="$work/c"
shots="$work/shots"
mkdir -p "$shots"
keep_shots() { [ -z "${DAMAGE_SHOTS:-}" ] || [ -z "$bmp2png" ] || e2e_pngs "$shots" "$DAMAGE_SHOTS" "$bmp2png"; }
e2e_on_fail=keep_shots
cp -r "$data" "$c"

run() {  # run NAME PLAYER TICKS [ENV OPTION...]: the game on $c with the player's folder PLAYER; prints its status
    local name=$1 player=$2 ticks=$3
    shift 3
    e2e_game "$c" "$name" "$ticks" GAME_PLAYER_DIR="$player" "$@"
}
fresh() {  # fresh FOLDER: a player's folder as the first start makes it
    rm -rf "$1"
    mkdir -p "$1/pilots" "$1/theater/qor/saved"
    cp "$c"/pilots/*.lst "$c"/pilots/*.plt "$c"/pilots/*.pts "$1/pilots/"
    cp "$c/qd_exp.dat" "$1/"
}
noise() {  # noise FILE SIZE SEED: the file replaced by SIZE random bytes
    python3 -c 'import random, sys; r = random.Random(int(sys.argv[3])); open(sys.argv[1], "wb").write(bytes(r.randrange(256) for _ in range(int(sys.argv[2]))))' "$@"
}
ok() { click "$1" 320 410; }  # the error box's OK

refused() {  # refused NAME WHAT [CAUSE]: the run NAME on $p told the save in the box with its cause
    # (default "Saved mission damaged"), refused it, and went on
    local code cause=${3:-Saved mission damaged}
    code=$(run "$1" "$p" 4000)
    e2e_sane "$1"
    [ "$code" = 0 ] || { tail -5 "$work/$1.err"; fail "$2: the game ended with $code, not 0 (closed)"; }
    ! grep -q "FILE IO ERROR\|Abnormal exit" "$work/$1.err" "$work/$1.out" || { tail -5 "$work/$1.err"; fail "$2: the restore ran"; }
    grep -q "$cause"': c:theater\\qor\\saved\\00010001.sav, kept as it is' "$work/$1.err" ||
        { tail -5 "$work/$1.err"; fail "$2: not told"; }
    box_says "$shots/$1.bmp" "${cause^^}:" 'C:THEATER\QOR\SAVED\00010001.SAV' "KEPT AS IT IS" ||
        fail "$2: the error box does not say it"
    [ "$(cd "$p" && md5sum pilots/* theater/qor/saved/*)" = "$before" ] || fail "$2: a pilot's file or the save changed"
}

# ---- A save that cannot be restored whole is refused; the career stays.
p="$work/saver"
fresh "$p"
{
    click 650 586 439         # FLY: the pilot's current mission
    save_and_continue 1600
    keys 1800 10 Escape
    keys 1900 10 Down Return  # END MISSION
    keys 2300 10 Return
} >"$work/save.script"
code=$(run save "$p" 6000)
e2e_sane save
[ "$code" = 3 ] || { tail -5 "$work/save.err"; fail "the saving flight ended with $code, not 3"; }
sav="$p/theater/qor/saved/00010001.sav"
[ -s "$sav" ] || fail "no save to damage"
cp "$sav" "$work/whole.sav"
for how in renamed noise; do
    if [ "$how" = renamed ]; then
        python3 -c 'import sys; b = open(sys.argv[1], "rb").read(); open(sys.argv[1], "wb").write(b.replace(b"\nBOOKKEEPER_SAVE\n", b"\nBOOKKEEPEX_SAVE\n"))' "$sav"
    else
        noise "$sav" "$(stat -c %s "$work/whole.sav")" 7
    fi
    before=$(cd "$p" && md5sum pilots/* theater/qor/saved/*)
    {
        click 600 50 452      # MISSIONS
        click 700 135 440     # saved
        click 800 160 368     # the save: refused
        echo "880 shot $shots/restore-$how.bmp"
        ok 900
        echo "1000 quit"
    } >"$work/restore-$how.script"
    refused "restore-$how" "$how save"
done

# ---- A save restores into its own pilot only. Mara Voss has a career and a
# backup of her own, and a saved list that names Kai Harper's save (edited or
# damaged); with her chosen, the save is refused as another pilot's, and
# neither pilot's career nor backup changes.
p="$work/foreign"
fresh "$p"
cp "$work/whole.sav" "$p/theater/qor/saved/00010001.sav"
cp "$work/saver/pilots/qorp0001.pts" "$p/pilots/qorp0002.pts"
grep -q '00010001.sav' "$p/pilots/qorp0002.pts" || fail "the saving pilot's list does not name his save"
python3 - "$p/pilots/qorp0001.plt" "$p/pilots/qorp0002.plt" "$p/qd_exp.dat" <<'PY'
import sys
from e2e_files import GAME_STATE, PILOT_FILE_HEAD
career = bytearray(open(sys.argv[1], "rb").read())
head = PILOT_FILE_HEAD.view(career)
head.name = b"Mara Voss".rjust(20)
head.callsign = b"Razor".rjust(20)
open(sys.argv[2], "wb").write(career)
state = bytearray(open(sys.argv[3], "rb").read())
GAME_STATE.view(state).pilot_name = b"Mara Voss"
open(sys.argv[3], "wb").write(state)
PY
cp "$p/pilots/qorp0002.plt" "$p/pilots/qorp0002.bak"
cp "$p/pilots/qorp0001.plt" "$p/pilots/qorp0001.bak"
before=$(cd "$p" && md5sum pilots/* theater/qor/saved/*)
{
    click 600 50 452          # MISSIONS
    click 700 135 440         # saved: Kai's save, in Mara's list
    click 800 160 368         # the save: refused
    echo "880 shot $shots/foreign.bmp"
    ok 900
    echo "1000 quit"
} >"$work/foreign.script"
refused foreign "another pilot's save" "Saved for another pilot"

# ---- A damaged roster: told, kept aside; a new pilot takes files of his own.
for how in noise cut; do
    p="$work/roster-$how"
    fresh "$p"
    lst="$p/pilots/pilots.lst"
    if [ "$how" = noise ]; then noise "$lst" 300 11; else truncate -s 12 "$lst"; fi
    cp "$lst" "$work/damaged.lst"
    others=$(cd "$p" && echo pilots/*.plt pilots/*.pts)
    kept=$(cd "$p" && md5sum $others)
    {
        echo "700 shot $shots/roster-$how.bmp"
        ok 750                # over DIFFICULTY: the click must stop at the box
        click 850 50 372      # PILOTS
        click 900 150 429     # the new pilot's name
        echo "920 text NOVA"
        echo "960 key Return press"
        click 1000 147 457    # ADD: the picture page opens
        click 1100 586 439    # done: the roster is written
        click 1200 586 439    # the main page
        click 1300 586 373    # QUIT
        echo "1500 key Return press"
    } >"$work/roster-$how.script"
    code=$(run "roster-$how" "$p" 4000)
    e2e_sane "roster-$how"
    [ "$code" = 0 ] || { tail -5 "$work/roster-$how.err"; fail "damaged roster ($how): the game ended with $code, not 0"; }
    grep -q "File damaged: c:pilots\\\\pilots.lst, kept as c:pilots\\\\pilots.dmg" "$work/roster-$how.err" ||
        fail "damaged roster ($how): not told"
    box_says "$shots/roster-$how.bmp" 'FILE DAMAGED:' 'C:PILOTS\PILOTS.LST' 'KEPT AS C:PILOTS\PILOTS.DMG' ||
        fail "damaged roster ($how): the error box does not say so"
    cmp -s "$work/damaged.lst" "$p/pilots/pilots.dmg" || fail "damaged roster ($how): not kept aside"
    [ "$(cd "$p" && md5sum $others)" = "$kept" ] ||
        fail "damaged roster ($how): another pilot's files changed"
    grep -q "^NOVA@qorp0003.plt@" "$lst" || fail "damaged roster ($how): the new pilot is not on files of his own: $(cat "$lst")"
    [ -f "$p/pilots/qorp0003.pts" ] || fail "damaged roster ($how): the new pilot has no saved list"
done

# ---- A roster line whose pilot has no saved-mission list.
p="$work/nolist"
fresh "$p"
printf '0009\r\nGhost@qorp0009.plt@hd:pilots\\pilot1.bmp\r\n%s' "$(tail -c +7 "$c/pilots/pilots.lst")" >"$p/pilots/pilots.lst"
python3 - "$p/qd_exp.dat" <<'PY'
import sys
from e2e_files import GAME_STATE
b = bytearray(open(sys.argv[1], "rb").read())
GAME_STATE.view(b).pilot_name = b"Ghost"
open(sys.argv[1], "wb").write(b)
PY
{
    echo "700 shot $shots/nolist.bmp"
    click 800 50 452          # MISSIONS
    click 850 135 440         # saved: none
    echo "950 shot $shots/nolist-saved.bmp"
    click 1000 135 380        # training
    click 1050 160 368        # the Sweep
    click 1100 586 439        # done
    click 1200 586 373        # QUIT
    echo "1400 key Return press"
} >"$work/nolist.script"
code=$(run nolist "$p" 3000)
e2e_sane nolist
[ "$code" = 0 ] || { tail -5 "$work/nolist.err"; fail "a pilot without a saved list: the game ended with $code, not 0"; }
grep -q "fatal error" "$work/nolist.err" && fail "a pilot without a saved list: $(grep "fatal error" "$work/nolist.err")"
grep -aq "Ghost" "$p/qd_exp.dat" || fail "a pilot without a saved list was not the one chosen"

# ---- A damaged saved-mission list: told and kept aside.
p="$work/list"
fresh "$p"
pts="$p/pilots/qorp0001.pts"
noise "$pts" 200 5
cp "$pts" "$work/damaged.pts"
{
    echo "700 shot $shots/list.bmp"
    ok 750
    click 850 586 373         # QUIT
    echo "1000 key Return press"
} >"$work/list.script"
code=$(run list "$p" 3000)
e2e_sane list
[ "$code" = 0 ] || { tail -5 "$work/list.err"; fail "damaged saved list: the game ended with $code, not 0"; }
box_says "$shots/list.bmp" 'FILE DAMAGED:' 'C:PILOTS\QORP0001.PTS' 'KEPT AS C:PILOTS\QORP0001.DMG' ||
    fail "damaged saved list: the error box does not say so"
[ "$(grep -c "File damaged: c:pilots\\\\qorp0001.pts" "$work/list.err")" = 1 ] || fail "damaged saved list: not told once"
cmp -s "$work/damaged.pts" "$p/pilots/qorp0001.dmg" || fail "damaged saved list: not kept aside"

# ---- The damaged-pilot box: OK restores the backup into the file the game
# reads, and reaches nothing under it.
p="$work/pilot"
fresh "$p"
# More pilots, so that the list has a row under the box's OK.
python3 - "$p/pilots/pilots.lst" <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
pilots = [l for l in lines[1:] if b"@" in l] + [b"Ann@qorp0003.plt", b"Bo@qorp0004.plt", b"Cy@qorp0005.plt"]
open(sys.argv[1], "wb").write(b"\r\n".join([b"0005"] + pilots + [b"#"]))
PY
plt="$p/pilots/qorp0001.plt"
cp "$plt" "$p/pilots/qorp0001.bak"
good=$(md5sum <"$plt")
truncate -s 50 "$plt"
cp "$plt" "$work/damaged.plt"
{
    echo "500 shot $shots/pilot-start.bmp"
    ok 550                    # the remembered pilot's damaged career, told at the start: OK only closes
    click 600 50 372          # PILOTS
    click 700 260 368         # Kai Harper, the damaged one
    echo "780 shot $shots/pilot.bmp"
    ok 800                    # OK: the backup goes back
    echo "880 shot $shots/pilot-restored.bmp"
    click 900 586 439         # back to the main page: Kai Harper may leave
    echo "980 shot $shots/pilot-main.bmp"
    click 1000 586 373        # QUIT
    echo "1200 key Return press"
} >"$work/pilot.script"
code=$(run pilot "$p" 3000)
e2e_sane pilot
[ "$code" = 0 ] || { tail -5 "$work/pilot.err"; fail "damaged pilot: the game ended with $code, not 0"; }
[ "$(md5sum <"$plt")" = "$good" ] || fail "damaged pilot: OK left the file $(stat -c %s "$plt") bytes, not its backup"
grep -aq "Kai Harper" "$p/qd_exp.dat" || fail "damaged pilot: the click on OK chose another pilot under the box"
cmp -s "$work/damaged.plt" "$p/pilots/qorp0001.dmp" || fail "damaged pilot: not kept aside before OK replaced it"
box_says "$shots/pilot-start.bmp" "PILOT FILE DAMAGED:" 'C:PILOTS\QORP0001.PLT' 'KEPT AS C:PILOTS\QORP0001.DMP' ||
    fail "damaged pilot: not told at the start"

# ---- A roster picture the game cannot show: the game starts, the pilot is
# kept without a picture, and the player is told once.
# bad_portrait NAME WHAT BOX1 BOX2 BOX3 ERROR_LINE, on the folder $p made for it.
bad_portrait() {
    local name=$1 what=$2 code
    {
        echo "700 shot $shots/$name.bmp"
        ok 750
        click 850 50 372          # PILOTS: Kai Harper again, without a picture
        echo "950 shot $shots/$name-pilots.bmp"
        click 1000 586 439        # the main page
        click 1100 586 373        # QUIT
        echo "1300 key Return press"
    } >"$work/$name.script"
    code=$(run "$name" "$p" 3000)
    e2e_sane "$name"
    [ "$code" = 0 ] || { tail -5 "$work/$name.err"; fail "$what: the game ended with $code, not 0"; }
    box_says "$shots/$name.bmp" "$3" "$4" "$5" || fail "$what: the error box does not say so"
    [ "$(grep -c -F "$6" "$work/$name.err")" = 1 ] || fail "$what: not told once"
    grep -aq "Kai Harper" "$p/qd_exp.dat" || fail "$what: the pilot was not kept"
}

# One that is not there.
p="$work/portrait"
fresh "$p"
sed -i 's|pilot1\.bmp|gone.bmp|' "$p/pilots/pilots.lst"
bad_portrait portrait "missing portrait" 'PILOT PICTURE NOT FOUND:' 'C:PILOTS\GONE.BMP' 'FOR KAI HARPER' \
    'Pilot picture NOT FOUND: c:pilots\gone.bmp'

# One the picture reader refuses (cut short, in the pilots folder): it is not
# offered among the pictures either.
p="$work/portrait-cut"
fresh "$p"
head -c 1500 "$c/pilots/pilot1.bmp" >"$p/pilots/cut.bmp"
sed -i 's|pilot1\.bmp|cut.bmp|' "$p/pilots/pilots.lst"
bad_portrait portrait-cut "cut portrait" 'PILOT PICTURE NOT READABLE:' 'C:PILOTS\CUT.BMP' 'LEFT OUT OF THE PICTURES' \
    'Pilot picture NOT READABLE: c:pilots\cut.bmp, left out of the pictures (Load corrupt)'

# One that is a FIFO in the pilots folder: opened, it would wait for a writer
# for ever, and the game would never start.
p="$work/portrait-fifo"
fresh "$p"
mkfifo "$p/pilots/pipe.bmp"
sed -i 's|pilot1\.bmp|pipe.bmp|' "$p/pilots/pilots.lst"
bad_portrait portrait-fifo "FIFO portrait" 'PILOT PICTURE NOT READABLE:' 'C:PILOTS\PIPE.BMP' 'LEFT OUT OF THE PICTURES' \
    'Pilot picture NOT READABLE: c:pilots\pipe.bmp, left out of the pictures'
[ -p "$p/pilots/pipe.bmp" ] || fail "FIFO portrait: the FIFO did not stay as it was"

# ---- Player's files that are no regular files: told once, kept as they are,
# and the game goes on with what the demo data holds.
for kind in fifo folder; do
    name="callsign-$kind"
    p="$work/$name"
    fresh "$p"
    rm "$p/pilots/callsign.lst"
    if [ "$kind" = fifo ]; then mkfifo "$p/pilots/callsign.lst"; else mkdir -p "$p/pilots/callsign.lst/inside"; fi
    {
        echo "700 shot $shots/$name.bmp"
        ok 750
        click 850 586 373         # QUIT
        echo "1000 key Return press"
    } >"$work/$name.script"
    code=$(run "$name" "$p" 3000)
    e2e_sane "$name"
    [ "$code" = 0 ] || { tail -5 "$work/$name.err"; fail "call signs as a $kind: the game ended with $code, not 0"; }
    ! grep -q "fatal error\|callsign file not found" "$work/$name.err" "$work/$name.out" ||
        fail "call signs as a $kind: $(grep -h "fatal error\|callsign file not found" "$work/$name.err" "$work/$name.out")"
    box_says "$shots/$name.bmp" 'FILE NOT READABLE:' 'C:PILOTS\CALLSIGN.LST' 'KEPT AS IT IS' ||
        fail "call signs as a $kind: the error box does not say so"
    [ "$(grep -c 'File not readable: c:pilots\\callsign.lst' "$work/$name.err")" = 1 ] ||
        fail "call signs as a $kind: not told once"
    if [ "$kind" = fifo ]; then [ -p "$p/pilots/callsign.lst" ]; else [ -d "$p/pilots/callsign.lst/inside" ]; fi ||
        fail "call signs as a $kind: not kept as they were"
    # The call sign the settings keep is one of the demo data's.
    python3 - "$p/qd_exp.dat" "$c/pilots/callsign.lst" <<'PY' || fail "call signs as a $kind: the demo data's were not offered"
import sys
from e2e_files import GAME_STATE
sign = GAME_STATE.view(bytearray(open(sys.argv[1], "rb").read())).callsign.split(b"\0")[0]
signs = open(sys.argv[2], "rb").read().split(b"#")[0].split()
assert sign and sign in signs, (sign, signs)
PY
done

# The settings and the remembered pilot's career as FIFOs, through a flight:
# neither is opened to wait, nor written over at the flight's start and end.
p="$work/fifos"
fresh "$p"
rm "$p/qd_exp.dat" "$p/pilots/qorp0001.plt"
mkfifo "$p/qd_exp.dat" "$p/pilots/qorp0001.plt"
{
    echo "700 shot $shots/fifos-settings.bmp"
    ok 750
    echo "800 shot $shots/fifos-career.bmp"
    ok 850
    click 950 586 439         # FLY: Kai Harper, the demo settings' pilot
    keys 1800 10 Escape
    keys 1900 10 Down Return  # END MISSION
    keys 2300 10 Return
} >"$work/fifos.script"
code=$(run fifos "$p" 4000)
e2e_sane fifos
[ "$code" = 3 ] || { tail -5 "$work/fifos.err"; fail "settings and career as FIFOs: the flight ended with $code, not 3"; }
[ -p "$p/qd_exp.dat" ] || fail "settings as a FIFO: written over"
[ -p "$p/pilots/qorp0001.plt" ] || fail "the career as a FIFO: written over"
for f in 'c:qd_exp.dat' 'c:pilots\\qorp0001.plt'; do
    [ "$(grep -c "File not readable: $f (not a regular file), kept as it is" "$work/fifos.err")" = 1 ] ||
        { cat "$work/fifos.err"; fail "$f as a FIFO: not told once"; }
done
grep -q "Career not saved: the file there cannot be read" "$work/fifos.err" ||
    { tail -5 "$work/fifos.err"; fail "the career as a FIFO: its flight's end not told"; }
box_says "$shots/fifos-settings.bmp" 'FILE NOT READABLE:' 'C:QD_EXP.DAT' 'KEPT AS IT IS' ||
    fail "settings as a FIFO: the error box does not say so"
box_says "$shots/fifos-career.bmp" 'FILE NOT READABLE:' 'C:PILOTS\QORP0001.PLT' 'KEPT AS IT IS' ||
    fail "the career as a FIFO: the error box does not say so"

# ---- A player's folder that cannot be made.
touch "$work/afile"
{
    echo "700 shot $shots/nofolder.bmp"
    ok 750
    click 850 586 373         # QUIT
    echo "1000 key Return press"
} >"$work/nofolder.script"
code=$(run nofolder "$work/afile/skarnvale" 3000)
e2e_sane nofolder
[ "$code" = 0 ] || { tail -5 "$work/nofolder.err"; fail "no player's folder: the game ended with $code, not 0"; }
grep -q "The player's folder cannot be made" "$work/nofolder.err" || fail "no player's folder: not on standard error"
path=$(tr / '\\' <<<"$work/afile/skarnvale")
python3 - "$path" >"$work/rows" <<'PY'
import sys
p = sys.argv[1].upper()
if len(p) > 60:
    p = "..." + p[-57:]
cut = p.rfind("\\", 0, 31)
if cut <= 0 or len(p) - cut > 30:
    cut = 30
rows = [p, "FILES KEPT WITH THE GAME DATA"] if len(p) <= 30 else [p[:cut], p[cut:]]
print("\n".join(rows))
PY
mapfile -t rows <"$work/rows"
box_says "$shots/nofolder.bmp" "PLAYER'S FOLDER NOT MADE:" "${rows[@]}" ||
    fail "no player's folder: the window does not name it"
cp "$work/nofolder.script" "$work/nohome.script"
sed -i "s|nofolder.bmp|nohome.bmp|" "$work/nohome.script"
code=$(run nohome "" 3000 -u HOME -u XDG_DATA_HOME)
e2e_sane nohome
[ "$code" = 0 ] || { tail -5 "$work/nohome.err"; fail "no HOME: the game ended with $code, not 0"; }
box_says "$shots/nohome.bmp" "NO PLAYER'S FOLDER:" "HOME IS NOT SET" "FILES KEPT WITH THE GAME DATA" ||
    fail "no HOME: the window does not say so"
keep_shots
echo "damage: every damaged file told and kept; nothing else lost"

#!/usr/bin/env bash
# The player's files on a broken disc, headless on copies of the demo data, with
# a preload library (write_fault.c) breaking the player's folder on purpose:
#  - read-only, full, and a disc that fails its sync (fsync answers EIO): the
#    settings block not written is told at the flight's start; SAVE in the
#    pause menu and END MISSION keep the flight going, say why on the frame,
#    change no byte and leave no temporary file; the career's backup not
#    written is told too;
#  - a file system that cannot sync (fsync answers EINVAL or ENOTSUP): the
#    same flight saves, and a first start makes the player's folder;
#  - every rename of a player's file comes right after its file's sync, and
#    the folder's sync right after it;
#  - quitting on a read-only folder: the error box stays until its OK;
#  - a damaged pilot file of the pilot of the last run: the front end comes
#    up with another pilot and tells the damage in its box at once; the
#    roster shows the damaged one's error, and OK takes its backup back;
#  - the process killed at write events of a new pilot, a save and a flight's
#    end (every WRITES_KILL_EVERY-th event, default 13; 1 tries every one; and
#    every rename): the next start works, every listed save is whole and every
#    whole save listed, no career is shorter, a file killed at its rename is
#    put in place, no temporary file is left.
set -uo pipefail
game=$1
data=$2
bmp2png=${3:-}
. "$(dirname "$0")/lib.sh"
e2e_begin writes
cc -shared -fPIC -O1 -o "$work/fault.so" "$(dirname "$0")/write_fault.c" -ldl || fail "cannot build the preload library"

click() { printf '%d mouse %d %d 1\n%d mouse %d %d 0\n' "$1" "$2" "$3" "$(($1 + 4))" "$2" "$3"; }
faulty() {  # faulty MODE ROOT NAME TICKS: the game on ROOT with the disc broken under it; prints its status
    e2e_game "$2" "$3" "$4" LD_PRELOAD="$work/fault.so" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        WRITE_FAULT="$1" WRITE_FAULT_DIR="$2" WRITE_FAULT_COUNT="$work/$3.count" WRITE_FAULT_LOG="$work/$3.log" \
        GAME_PLAYER_DIR="$2"
}
snapshot() { (cd "$1" && find . -type f | sort | xargs md5sum); }
no_temps() {  # no_temps ROOT WHEN
    local left
    left=$(find "$1" \( -name '*~' -o -iname '*.tmp' \) | head -3)
    [ -z "$left" ] || fail "$2: temporary files left: $left"
}
band_pixels() {  # band_pixels FRAME Y: pixels of row Y (x 240..399) in the HUD menu's band colour
    python3 - "$1" "$2" <<'PY'
import sys
from e2e_files import Frame
f = Frame(sys.argv[1])
band = f.at(303, 50)  # inside the band behind "PAUSE"
print(sum(1 for x in range(240, 400) if f.at(x, int(sys.argv[2])) == band))
PY
}
changed_pixels() {  # changed_pixels A B X Y W H: pixels of the rectangle that differ between two frames
    python3 - "$@" <<'PY'
import sys
from e2e_files import Frame
a, b = Frame(sys.argv[1]), Frame(sys.argv[2])
x0, y0, w, h = (int(v) for v in sys.argv[3:7])
print(sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if a.at(x, y) != b.at(x, y)))
PY
}
box_shown() {  # box_shown FRAME: the error box's top and bottom rows, where no text goes, are on the frame
    python3 - "$1" "$data/bmps/errorbox.bmp" "$(dirname "$0")/../../tools/scripts" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from bmp2png import read_bmp
from e2e_files import Frame
frame = Frame(sys.argv[1])
w, h, box, _ = read_bmp(sys.argv[2])
for y in (0, h - 1):  # the box's top and bottom rows, where no text goes
    assert all(frame.at(224 + x, 328 + y) == box[y][x] for x in range(w)), y
PY
}
keep_png() { [ -n "${WRITES_SHOTS:-}" ] && [ -n "$bmp2png" ] && mkdir -p "$WRITES_SHOTS" && python3 "$bmp2png" "$1" "$WRITES_SHOTS/$2.png"; true; }

# ---- A save and a flight's end on a read-only and on a full folder, and on
# a disc that cannot put a file on it (a failed sync fails the write).
for mode in readonly full nosync; do
    root="$work/$mode"
    cp -r "$data" "$root"
    before=$(snapshot "$root")
    {
        click 650 586 439         # FLY
        echo "1400 shot $work/$mode-start.bmp"
        echo "1420 key Left Alt down"
        echo "1421 key / press"        # a screen shot: it cannot be written either
        echo "1425 key Left Alt up"
        echo "1460 shot $work/$mode-shot.bmp"
        echo "1500 key Escape press"
        echo "1600 key Down press"
        echo "1610 key Down press"
        echo "1620 key Return press"   # SAVE
        echo "1800 shot $work/$mode-save.bmp"
        echo "1820 key Up press"
        echo "1830 key Return press"   # END MISSION
        echo "2000 shot $work/$mode-career.bmp"
        echo "2100 key Return press"
    } >"$work/$mode.script"
    code=$(faulty "$mode" "$root" "$mode" 4000)
    e2e_sane "$mode"
    [ "$code" = 3 ] || { tail -5 "$work/$mode.err"; fail "$mode: the flight ended with $code, not 3 (back to the Control Center)"; }
    words="the folder is read-only"
    [ "$mode" = full ] && words="the disk is full"
    [ "$mode" = nosync ] && words="could not be written to the disc"
    grep -q "Settings not saved: $words" "$work/$mode.err" || fail "$mode: the failed settings block was not reported"
    grep -q "Mission not saved: $words" "$work/$mode.err" || fail "$mode: the failed save was not reported"
    grep -q "Career not saved: $words" "$work/$mode.err" || { cat "$work/$mode.err"; fail "$mode: the failed career was not reported"; }
    grep -q "Career backup not saved: $words" "$work/$mode.err" || fail "$mode: the failed career backup was not reported"
    [ "$(band_pixels "$work/$mode-save.bmp" 148)" -gt 40 ] || fail "$mode: the pause menu does not say why the save failed"
    # The right display held the settings' message; the screen shot's own must replace it on screen.
    [ "$(changed_pixels "$work/$mode-start.bmp" "$work/$mode-shot.bmp" 456 340 140 140)" -gt 50 ] ||
        fail "$mode: the failed screen shot is not told on the right display"
    [ -f "$work/$mode-career.bmp" ] && [ "$(band_pixels "$work/$mode-career.bmp" 54)" -gt 20 ] ||
        fail "$mode: no notice that the career was not saved"
    keep_png "$work/$mode-start.bmp" "$mode-start"
    keep_png "$work/$mode-shot.bmp" "$mode-shot"
    keep_png "$work/$mode-save.bmp" "$mode-save"
    keep_png "$work/$mode-career.bmp" "$mode-career"
    [ "$(snapshot "$root")" = "$before" ] || fail "$mode: a player's file changed"
    no_temps "$root" "$mode"
done

# ---- A file system that cannot sync (fsync answers EINVAL or ENOTSUP): the
# save, the settings and the career are written all the same, and a first
# start makes the player's folder there.
for answer in EINVAL ENOTSUP; do
    name="cannotsync_$answer"
    root="$work/$name"
    cp -r "$data" "$root"
    before=$(snapshot "$root")
    sed "s|$work/nosync-|$work/$name-|" "$work/nosync.script" >"$work/$name.script"
    code=$(faulty "nosync:$answer" "$root" "$name" 4000)
    e2e_sane "$name"
    [ "$code" = 3 ] || { tail -5 "$work/$name.err"; fail "$name: the flight ended with $code, not 3"; }
    if grep -q "not saved" "$work/$name.err"; then
        cat "$work/$name.err"
        fail "$name: a write failed where the file system only cannot sync"
    fi
    [ "$(snapshot "$root")" != "$before" ] || fail "$name: nothing was written"
    ls "$root"/theater/qor/saved/*.sav >/dev/null 2>&1 || fail "$name: the save was not written"
    no_temps "$root" "$name"
    # A first start: the player's folder made, not left in the data root.
    player="$work/$name-player/skarnvale"
    echo "300 quit" >"$work/$name-first.script"
    e2e_game "$root" "$name-first" 2000 LD_PRELOAD="$work/fault.so" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" WRITE_FAULT="nosync:$answer" \
        WRITE_FAULT_DIR="$work" GAME_PLAYER_DIR="$player" >/dev/null
    e2e_sane "$name-first"
    [ -f "$player/pilots/pilots.lst" ] || { cat "$work/$name-first.err"; fail "$name: a first start made no player's folder"; }
done

# ---- Quitting on a read-only folder: the error box says the settings were not
# saved and stays, whatever key is pressed, until its OK is clicked.
root="$work/quit"
cp -r "$data" "$root"
{
    click 600 586 373             # QUIT
    echo "900 shot $work/quit-box.bmp"
    echo "950 key Return press"
    echo "980 key Space press"
    echo "1050 shot $work/quit-keys.bmp"
    click 1100 320 410            # OK
    echo "1300 key Return press"   # the farewell picture
} >"$work/quit.script"
code=$(faulty readonly "$root" quit 3000)
e2e_sane quit
[ "$code" = 0 ] || { tail -5 "$work/quit.err"; fail "quitting on a read-only folder ended with $code, not 0 (OK closes the box)"; }
grep -q "Settings not saved: the folder is read-only" "$work/quit.err" || fail "quit: the failed settings block was not reported"
for shot in quit-box quit-keys; do
    [ -f "$work/$shot.bmp" ] || fail "quit: no $shot frame: the box did not wait for its OK"
    box_shown "$work/$shot.bmp" || fail "quit: $shot does not show the error box"
done
keep_png "$work/quit-box.bmp" quit-box

# ---- A damaged pilot file: the roster stays open; OK brings its backup back.
root="$work/damaged"
cp -r "$data" "$root"
plt="$root/pilots/qorp0001.plt"
good=$(md5sum <"$plt")
python3 - "$plt" <<'PY'
import sys
from e2e_files import PILOT_FILE_HEAD
b = bytearray(open(sys.argv[1], 'rb').read())
PILOT_FILE_HEAD.view(b).pilot.rank = 9  # no such rank
open(sys.argv[1], 'wb').write(b)
PY
{
    echo "500 shot $work/damaged-start.bmp"
    click 550 320 410             # OK: the box of the remembered pilot's damaged career
    click 600 50 372              # PILOTS
    click 700 260 368             # Kai Harper, the damaged one
    echo "780 shot $work/damaged.bmp"
    click 800 320 410             # OK: no backup, the box closes
    click 850 260 380             # Mara Voss: a damaged pilot may not leave the page
    click 900 586 439             # back to the main page
    click 1000 586 373            # QUIT
    echo "1300 key Return press"
} >"$work/damaged.script"
code=$(faulty none "$root" damaged 3000)
e2e_sane damaged
[ "$code" = 0 ] || { tail -5 "$work/damaged.err"; fail "with a damaged pilot the game ended with $code, not 0 (quit)"; }
grep -q 'FILE IO ERROR \[SKP.1\]. PLT file corrupted. Delete c:pilots\\qorp0001.plt' "$work/damaged.err" ||
    fail "the damaged pilot's error was not shown"
grep -aq "Mara Voss" "$root/qd_exp.dat" || fail "the front end did not come up with a pilot who can fly"
# Kai Harper was the pilot of the last run: his damaged career is told in the
# box at the start, before anyone chooses him.
box_shown "$work/damaged-start.bmp" || fail "the remembered pilot's damaged career was not told at the start"
[ "$(grep -c 'File damaged: c:pilots\\qorp0001.plt, kept as c:pilots\\qorp0001.dmp' "$work/damaged.err")" -ge 1 ] ||
    fail "the damaged career was not kept aside"
keep_png "$work/damaged-start.bmp" damaged-start
keep_png "$work/damaged.bmp" damaged
cp "$plt" "$root/damaged.keep"
cp "$data/pilots/qorp0001.plt" "$root/pilots/qorp0001.bak"
{
    click 600 50 372
    click 700 260 368
    click 800 320 410             # OK: the backup goes back
    echo "880 shot $work/restored.bmp"
    click 900 586 439             # Kai Harper flies again: the page lets him go
    click 1000 586 373
    echo "1300 key Return press"
} >"$work/restored.script"
code=$(faulty none "$root" restored 3000)
e2e_sane restored
[ "$(md5sum <"$plt")" = "$good" ] || fail "OK did not bring the backup back"
keep_png "$work/restored.bmp" restored
no_temps "$root" "damaged pilot"

# ---- The process killed at write events of a new pilot, a save and a flight's end.
{
    click 600 50 372              # PILOTS
    click 700 150 429
    echo "720 text NOVA"
    echo "760 key Return press"
    click 800 147 457             # ADD
    click 900 586 439             # the picture page's done: the roster is written
    click 1000 586 439            # the main page
    click 1100 586 439            # FLY
    echo "2000 key Escape press"
    echo "2100 key Down press"
    echo "2110 key Down press"
    echo "2120 key Return press"   # SAVE
    echo "2300 key Up press"
    echo "2310 key Return press"   # END MISSION
} >"$work/events.script"
root="$work/events"
cp -r "$data" "$root"
code=$(faulty count "$root" events 5000)
[ "$code" = 3 ] || { tail -5 "$work/events.err"; fail "the counted run ended with $code, not 3"; }
total=$(cat "$work/events.count")
[ "$total" -gt 10 ] || fail "only $total write events counted"
# A file is on the disc before its rename puts it in place, and the folder's
# new entry right after: a power cut costs at most the write in progress.
python3 - "$work/events.log" <<'PY' || fail "a rename not between the syncs of its file and its folder"
import os, sys
events = [l.split(None, 2) for l in open(sys.argv[1])]
renames = 0
for i, e in enumerate(events):
    if e[1] != "rename":
        continue
    renames += 1
    path = os.path.realpath(e[2].strip())
    before, after = events[i - 1], events[i + 1] if i + 1 < len(events) else None
    assert before[1] == "sync" and os.path.realpath(before[2].strip()) == path, (e, before)
    assert after and after[1] == "sync" and os.path.realpath(after[2].strip()) == os.path.dirname(path), (e, after)
assert renames >= 4, renames
PY
e2e_check_after_kill() {  # ROOT N TEMPS: TEMPS holds the temporary files the killed run left
    local root=$1 n=$2
    no_temps "$root" "killed at event $n, started again"
    python3 - "$root" "$data" "$n" "$3" "$work/events.log" "$work/events" <<'PY' || fail "killed at event $n: the player's files are not whole"
import os, sys
root, data, n, temps, log, counted_root = sys.argv[1:]
sections = [b"TE_EXEC_SAVE", b"PILOT_IO_SAVE", b"OWNSHIP_SAVE", b"VARLO_AIRCRAFT_SAVE", b"SURFACE_ENTITY_SAVE",
            b"MISSILE_SAVE", b"BOMB_SAVE", b"GUN_SAVE", b"BOOKKEEPER_SAVE", b"AUDIO_OUTPUT_SAVE",
            b"VISUAL_OUTPUT_SAVE", b"SCOREKEEPER_SAVE"]
pilots = os.path.join(root, "pilots")
def lines(path):
    out = open(path, "rb").read().split(b"\r\n")
    while out and out[-1] == b"":
        out.pop()
    assert out and out[-1].startswith(b"#"), (path, out)
    return out
roster = lines(os.path.join(pilots, "pilots.lst"))
for line in roster[1:-1]:
    assert line.count(b"@") == 2, line
for name in os.listdir(pilots):
    if name.endswith(".pts"):
        for line in lines(os.path.join(pilots, name))[1:-1]:
            save = line.split(b"@")[1].decode().split(":", 1)[1].replace("\\", "/")
            body = open(os.path.join(root, save), "rb").read()
            for s in sections:
                assert b"\n" + s + b"\n" in body, (name, save, s)
    if name.endswith(".plt"):
        old = os.path.join(data, "pilots", name)
        if os.path.exists(old):
            assert os.path.getsize(os.path.join(pilots, name)) >= os.path.getsize(old), name
# The list of a pilot names every whole save made for him.
saved = os.path.join(root, "theater", "qor", "saved")
for name in os.listdir(saved) if os.path.isdir(saved) else []:
    body = open(os.path.join(saved, name), "rb").read()
    if not all(b"\n" + s + b"\n" in body for s in sections):
        continue
    career = body.split(b"\0", 1)[0].decode().split("\\")[-1]
    listed = open(os.path.join(pilots, career[:-4] + ".pts"), "rb").read()
    assert ("saved\\" + name).encode() in listed.lower(), (name, career)
# Killed at the rename that puts a whole file in place: the start finishes it.
event = next((l.split() for l in open(log) if l.split()[0] == n), None)
if event and event[1] == "rename":
    rel = os.path.relpath(event[2], counted_root)
    done = {".tmp": rel[:-4] + ".plt", ".pts~": rel[:-1], ".sav~": rel[:-1], ".lst~": rel[:-1], ".dat~": rel[:-1],
            ".bak~": rel[:-1]}
    for ending, placed in done.items():
        if rel.endswith(ending):
            whole = open(os.path.join(temps, rel), "rb").read()
            assert open(os.path.join(root, placed), "rb").read() == whole, (rel, "not put in place")
PY
}
every=${WRITES_KILL_EVERY:-13}
kill_one() {  # N: killed at event N, then started again to the main page and quit
    local n=$1 root="$work/kill$1"
    cp -r "$data" "$root"
    cp "$work/events.script" "$work/kill$n.script"
    local code
    code=$(faulty "kill:$n" "$root" "kill$n" 5000 2>/dev/null)
    [ "$code" = 137 ] || fail "event $n of $total: the run was not killed there (status $code)"
    mkdir -p "$work/temps$n"
    (cd "$root" && find . \( -name '*~' -o -iname '*.tmp' \) -exec cp --parents {} "$work/temps$n/" \;)
    { click 650 586 373; echo "900 key Return press"; } >"$work/again$n.script"
    code=$(faulty none "$root" "again$n" 3000)
    e2e_sane "again$n"
    [ "$code" = 0 ] || { tail -5 "$work/again$n.err"; fail "killed at event $n: the next start ended with $code"; }
    e2e_check_after_kill "$root" "$n" "$work/temps$n"
    rm -rf "$root" "$work/temps$n"
}
# Every rename is among the points: killed there, the file it would put in
# place is whole, and the next start must finish it.
points=$(seq 1 "$every" "$total"; echo "$total"; awk '$2 == "rename" { print $1 }' "$work/events.log")
jobs=${WRITES_KILL_JOBS:-1}  # kill runs at once
run_point() { ( kill_one "$1" ) 2>"$work/kill$1.log" || touch "$work/failed$1"; }
for n in $(printf '%s\n' $points | sort -un); do
    run_point "$n" &
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
done
wait
for f in "$work"/failed*; do [ -e "$f" ] && { cat "$work/kill${f##*failed}.log"; fail "a killed write spoiled the player's files"; }; done
echo "writes: $total write events, killed at $(printf '%s\n' $points | sort -un | wc -l) of them, among them the renames of" \
    $(awk '$2 == "rename" { n = split($3, p, "/"); print p[n] }' "$work/events.log")

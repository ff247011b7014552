#!/usr/bin/env bash
# Player's files bigger than their readers take (sparse, so they cost no
# disc), headless, at each size of a table: at the reader's cap, one byte
# over it, and 2 GiB - 15, - 1, 2 GiB and 2 GiB + 1. Over its cap each is told
# as too big on standard error, kept as it is, never read, copied (no ".dmp"
# of a career) or written over, and the game plays on with what the demo
# data holds; at its cap it is read as any file.
#   a run for each size: the call signs, the remembered pilot's career and
#          the settings
#   a run for each size: the roster
#   last: the career, its backup and the settings one byte over their cap,
#          and a flight: its two boxes closed, FLY, END MISSION, then the
#          debriefing's start; the settings at FLY, the career and its
#          backup at the flight's end are not written over them (the
#          career's failure told on the frame), each as it was
set -uo pipefail
game=$1 data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin big_files
c="$work/c"
cp -r "$data" "$c"
export ASAN_OPTIONS=detect_leaks=0
player="$work/player"
run() {  # run NAME: the game on $player to the Control Center, its boxes up, then the window closed; its status
    echo "900 quit" >"$work/$1.script"
    e2e_game "$c" "$1" 3000 GAME_PLAYER_DIR="$player"
}
# The readers' caps: the lists and the settings hold at most 1 MiB, a
# career every entry its header may count.
list_cap=1048576 career_cap=979592 line=2147483648
cap_of() {
    case $1 in
    *.plt | *.bak) echo $career_cap ;;
    *) echo $list_cap ;;
    esac
}
size_at() {  # size_at STEP FILE: the table's size STEP for FILE
    local cap
    cap=$(cap_of "$2")
    case $1 in
    cap) echo "$cap" ;;
    cap+1) echo $((cap + 1)) ;;
    *) echo $((line $1)) ;;
    esac
}
size() { stat -c %s "$player/$1"; }

code=$(run first)
[ "$code" = 0 ] || { cat "$work/first.err"; fail "the first start ended with $code"; }
cp -r "$player" "$work/seeded"
steps=(cap cap+1 -15 -1 +0 +1)
check() {  # check RUN STEP FILE...: each file told too big, kept and never copied when over its cap; else read
    local name=$1 step=$2 f want over
    shift 2
    for f in "$@"; do
        want=$(size_at "$step" "$f")
        over=$([ "$want" -gt "$(cap_of "$f")" ] && echo 1 || echo 0)
        if [ $over = 1 ]; then
            grep -q "File not readable: .*${f##*/} (too big: over $(cap_of "$f") bytes" "$work/$name.err" ||
                { cat "$work/$name.err"; fail "$f of $want bytes: not told as too big"; }
            [ "$(size "$f")" = "$want" ] || fail "$f of $want bytes was changed: $(size "$f")"
        else
            grep -q "File not readable: .*${f##*/}" "$work/$name.err" &&
                { cat "$work/$name.err"; fail "$f of $want bytes, at its cap, was not read"; }
        fi
    done
    grep -q "not found" "$work/$name.err" && { cat "$work/$name.err"; fail "$name: a file there was told as not found"; }
    [ "$(du -sk "$player" | cut -f1)" -lt 100000 ] || fail "$name: a big file was copied whole"
}
for step in "${steps[@]}"; do
    rm -rf "$player"
    cp -r "$work/seeded" "$player"
    for f in pilots/callsign.lst pilots/qorp0001.plt qd_exp.dat; do
        truncate -s "$(size_at "$step" "$f")" "$player/$f" || fail "cannot make $f sparse"
    done
    name="big$step"
    code=$(run "$name")
    e2e_sane "$name"
    [ "$code" = 0 ] || { cat "$work/$name.err"; fail "with big files ($step) the game ended with $code, not 0"; }
    check "$name" "$step" pilots/callsign.lst pilots/qorp0001.plt qd_exp.dat
    # A career read at its cap is damaged (all zeros) and kept aside; one over it is never copied.
    if [ "$step" = cap ]; then
        [ -e "$player/pilots/qorp0001.dmp" ] || fail "the damaged career at its cap was not kept aside"
    else
        [ -e "$player/pilots/qorp0001.dmp" ] && fail "the big career ($step) was copied to .dmp"
    fi

    rm -rf "$player"
    cp -r "$work/seeded" "$player"
    truncate -s "$(size_at "$step" pilots/pilots.lst)" "$player/pilots/pilots.lst" || fail "cannot make the roster sparse"
    name="roster$step"
    code=$(run "$name")
    e2e_sane "$name"
    [ "$code" = 0 ] || { cat "$work/$name.err"; fail "with a big roster ($step) the game ended with $code, not 0"; }
    check "$name" "$step" pilots/pilots.lst
done
rm -rf "$player"
cp -r "$work/seeded" "$player"
cp "$player/pilots/qorp0001.plt" "$player/pilots/qorp0001.bak"
big="pilots/qorp0001.plt pilots/qorp0001.bak qd_exp.dat"
for f in $big; do truncate -s "$(size_at cap+1 "$f")" "$player/$f" || fail "cannot make $f sparse"; done
click() { printf '%d mouse %d %d 1\n%d mouse %d %d 0\n' "$1" "$2" "$3" "$(($1 + 4))" "$2" "$3"; }
{
    click 550 320 410                # OK: the settings too big
    click 700 320 410                # OK: the career too big
    click 900 586 439                # FLY
    echo "1500 key Escape press"
    echo "1600 key Down press"
    echo "1610 key Down press"
    echo "1620 key Up press"
    echo "1630 key Return press"     # END MISSION
    echo "2000 shot $work/end.bmp"
    echo "2100 key Return press"
} >"$work/flight.script"
e2e_script_sound "$work/flight.script"
code=$(e2e_game "$c" flight 4000 GAME_PLAYER_DIR="$player")
e2e_sane flight
[ "$code" = 3 ] || { cat "$work/flight.err"; fail "the flight with big files ended with $code, not 3 (the debriefing's start)"; }
grep -q "Career not saved: the file is too big (c:pilots.qorp0001.plt)" "$work/flight.err" ||
    { cat "$work/flight.err"; fail "the career not written over the big one was not told"; }
# The notice's bands on the frame (as writes.sh reads a notice).
[ -f "$work/end.bmp" ] && [ "$(python3 - "$work/end.bmp" <<'PY'
import sys
from e2e_files import Frame
f = Frame(sys.argv[1])
band = f.at(303, 50)
print(sum(1 for x in range(240, 400) if f.at(x, 54) == band))
PY
)" -gt 20 ] || fail "the flight's end does not show that the career was not saved"
code=$(run debriefing)
e2e_sane debriefing
[ "$code" = 0 ] || { cat "$work/debriefing.err"; fail "the debriefing's start ended with $code, not 0"; }
for f in $big; do
    [ "$(size "$f")" = "$(size_at cap+1 "$f")" ] || fail "$f was written over: $(size "$f") bytes"
done
ls "$player"/pilots/*~ "$player"/pilots/*.tmp "$player"/*~ >/dev/null 2>&1 && fail "a temporary file was left"
# ---- Files changed behind the game's back at FLY (the intro picture's open,
# before the settings are written): the settings put back as a FIFO, the
# career made a byte over its cap. Each refusal names its own cause, and
# the file stays as it was made.
cc -shared -fPIC -O1 -o "$work/change.so" "$(dirname "$0")/file_change.c" -ldl || fail "cannot build file_change.so"
changed() {  # changed NAME FILE HOW: a flight to its end with FILE changed at FLY; its status
    rm -rf "$player"
    cp -r "$work/seeded" "$player"
    {
        click 650 586 439                # FLY
        echo "1500 key Escape press"
        echo "1600 key Down press"
        echo "1610 key Down press"
        echo "1620 key Up press"
        echo "1630 key Return press"     # END MISSION
        echo "2100 key Return press"
    } >"$work/$1.script"
    e2e_script_sound "$work/$1.script"
    e2e_game "$c" "$1" 4000 GAME_PLAYER_DIR="$player" LD_PRELOAD="$work/change.so" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" FILE_CHANGE_WHEN=fmv/intro.bmp \
        FILE_CHANGE_PATH="$player/$2" FILE_CHANGE="$3"
}
code=$(changed settings-fifo qd_exp.dat fifo)
e2e_sane settings-fifo
[ "$code" = 3 ] || { cat "$work/settings-fifo.err"; fail "settings made a FIFO: the flight ended with $code, not 3"; }
grep -q "Settings not saved: the file there cannot be read (c:qd_exp.dat)" "$work/settings-fifo.err" ||
    { cat "$work/settings-fifo.err"; fail "settings made a FIFO at FLY: not told by their cause"; }
[ -p "$player/qd_exp.dat" ] || fail "settings made a FIFO at FLY: written over"
over=$(size_at cap+1 pilots/qorp0001.plt)
code=$(changed career-big pilots/qorp0001.plt "size:$over")
e2e_sane career-big
[ "$code" = 3 ] || { cat "$work/career-big.err"; fail "career made too big: the flight ended with $code, not 3"; }
grep -q "Career not saved: the file is too big (c:pilots.qorp0001.plt)" "$work/career-big.err" ||
    { cat "$work/career-big.err"; fail "career made too big at FLY: not told by its cause"; }
[ "$(size pilots/qorp0001.plt)" = "$over" ] || fail "career made too big at FLY: written over"

echo "big_files: over each cap told as too big, kept, never copied or written over; at the cap read"

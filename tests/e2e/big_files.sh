#!/usr/bin/env bash
# Player's files of 2 GiB or more (sparse, so they cost no disc), headless:
# each is told as too big on standard error, kept as it is, never read,
# copied (no ".dmp" of a career) or written over; the game plays on with what
# the demo data holds.
#   run 1: the call signs, the remembered pilot's career and the settings
#   run 2: the roster
#   run 3: the career, its backup and the settings, and a flight: its two
#          boxes closed, FLY, END MISSION, then the debriefing's start; the
#          settings at FLY, the career and its backup at the flight's end
#          are not written over them (the career's failure told on the
#          frame), each still 2 GiB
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
big() { truncate -s 2G "$player/$1" || fail "cannot make $1 sparse"; }
size() { stat -c %s "$player/$1"; }

code=$(run first)
[ "$code" = 0 ] || { cat "$work/first.err"; fail "the first start ended with $code"; }
for f in pilots/callsign.lst pilots/qorp0001.plt qd_exp.dat; do big "$f"; done
code=$(run big)
e2e_sane big
[ "$code" = 0 ] || { cat "$work/big.err"; fail "with big files the game ended with $code, not 0"; }
for f in callsign.lst qorp0001.plt qd_exp.dat; do
    grep -q "File not readable: .*$f (too big: 2 GiB or more" "$work/big.err" ||
        { cat "$work/big.err"; fail "$f: not told as too big"; }
done
for f in pilots/callsign.lst pilots/qorp0001.plt qd_exp.dat; do
    [ "$(size "$f")" = 2147483648 ] || fail "$f was changed"
done
[ -e "$player/pilots/qorp0001.dmp" ] && fail "the big career was copied to .dmp"
[ "$(du -sk "$player" | cut -f1)" -lt 100000 ] || fail "a big file was copied whole"

rm -rf "$player"
code=$(run first2)
[ "$code" = 0 ] || fail "the second first start ended with $code"
big pilots/pilots.lst
code=$(run roster)
e2e_sane roster
[ "$code" = 0 ] || { cat "$work/roster.err"; fail "with a big roster the game ended with $code, not 0"; }
grep -q "File not readable: .*pilots.lst (too big: 2 GiB or more" "$work/roster.err" ||
    { cat "$work/roster.err"; fail "the roster was not told as too big"; }
grep -q "not found" "$work/roster.err" && fail "the big roster was told as not found"
[ "$(size pilots/pilots.lst)" = 2147483648 ] || fail "the big roster was changed"
rm -rf "$player"
code=$(run first3)
[ "$code" = 0 ] || fail "the third first start ended with $code"
cp "$player/pilots/qorp0001.plt" "$player/pilots/qorp0001.bak"
for f in pilots/qorp0001.plt pilots/qorp0001.bak qd_exp.dat; do big "$f"; done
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
for f in pilots/qorp0001.plt pilots/qorp0001.bak qd_exp.dat; do
    [ "$(size "$f")" = 2147483648 ] || fail "$f was written over: $(size "$f") bytes"
done
ls "$player"/pilots/*~ "$player"/pilots/*.tmp "$player"/*~ >/dev/null 2>&1 && fail "a temporary file was left"
echo "big_files: told as too big, kept, never copied or written over"

#!/usr/bin/env bash
# Player's files of 2 GiB or more (sparse, so they cost no disc), headless:
# each is told as too big on standard error, kept as it is, never read,
# copied (no ".dmp" of a career) or written over; the game plays on with what
# the demo data holds.
#   run 1: the call signs, the remembered pilot's career and the settings
#   run 2: the roster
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
echo "big_files: told as too big, kept, never copied"

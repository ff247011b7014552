#!/usr/bin/env bash
# The start-up sequence run whole, headless, on a copy of the demo data:
# the first run asks for the intro, "skip_intro" goes on to the front end,
# quitting there writes the game-state block back, and a flight runs.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin startup
block_size=$(python3 -c 'from e2e_files import GAME_STATE; print(GAME_STATE.size)')  # the game-state block's

run() {  # run NAME SCRIPT ARGS...: the game in a fresh copy of the data
    local name=$1 script=$2
    shift 2
    rm -rf "$work/$name" && cp -r "$data" "$work/$name"
    printf '%s\n' "$script" >"$work/$name.script"
    e2e_game "$work/$name" "$name" "${MAX_TICKS:-20000}" -- "$@"
}

# A first run with no game-state block asks for the intro at once.
rm -f "$data/.none"
rm -rf "$work/first" && cp -r "$data" "$work/first" && rm -f "$work/first/qd_exp.dat"
: >"$work/first.script"
code=$(e2e_game "$work/first" first 20000 --)
[ "$code" = 2 ] || fail "first run ended with $code, not 2"
[ ! -e "$work/first/qd_exp.dat" ] || fail "the first run wrote a game-state block"

# With the demo block and no switch the intro is asked for too.
code=$(run intro "")
[ "$code" = 2 ] || fail "the demo block without skip_intro ended with $code, not 2"

# skip_intro: the title, the front end; its quit button quits; the farewell picture waits for a key.
code=$(run quit "$(printf '600 mouse 588 373 1\n604 mouse 588 373 0\n900 key Return press\n')" skip_intro)
[ "$code" = 0 ] || { cat "$work/quit.err"; fail "quitting from the front end ended with $code, not 0"; }
grep -q "Have A Nice Day" "$work/quit.out" || fail "no farewell line"
size=$(stat -c %s "$work/quit/qd_exp.dat")
[ "$size" = "$block_size" ] || fail "the game-state block was written with $size bytes"

# A longer block file is cut to the block's size; a short one is filled with zeros.
rm -rf "$work/long" && cp -r "$data" "$work/long"
head -c 900 /dev/zero >>"$work/long/qd_exp.dat"
printf '600 mouse 588 373 1\n604 mouse 588 373 0\n900 key Return press\n' >"$work/long.script"
e2e_game "$work/long" long 20000 >/dev/null
size=$(stat -c %s "$work/long/qd_exp.dat")
[ "$size" = "$block_size" ] || fail "a long block file was rewritten with $size bytes"

# The fly button flies: with no further keys the flight runs until the tick limit.
code=$(MAX_TICKS=3000 run fly "$(printf '600 mouse 586 439 1\n604 mouse 586 439 0\n2900 shot flight.bmp\n')" skip_intro)
[ "$code" = 124 ] || { cat "$work/fly.err"; fail "the flight ended with $code, not at the tick limit"; }
[ -s "$work/fly/flight.bmp" ] || fail "no frame dump of the flight"
echo "startup: all paths behaved"

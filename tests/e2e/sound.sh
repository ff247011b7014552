#!/usr/bin/env bash
# A flight run headless twice on the demo data with the kit's call log: the
# same input gives the same sound calls, tick for tick.
set -uo pipefail
game=$1
data=$2
. "$(dirname "$0")/lib.sh"
e2e_begin sound

script='600 mouse 586 439 1
604 mouse 586 439 0
1240 key S press
1584 key S press
1928 joy throttle 1.0
2960 key G press
3304 key B press'

for run in 1 2; do
    rm -rf "$work/d" && cp -r "$data" "$work/d"
    printf '%s\n' "$script" >"$work/d.script"
    code=$(e2e_game "$work/d" d 3600 GAME_SOUND_LOG="$work/log$run")
    [ "$code" = 124 ] || { cat "$work/d.err"; fail "run $run ended with $code, not at the tick limit"; }
    [ -e "$work/log$run" ] || fail "run $run wrote no sound log"
done
cmp -s "$work/log1" "$work/log2" || { diff "$work/log1" "$work/log2" | head; fail "the two runs made different calls"; }
echo "sound: both runs made the same $(wc -l <"$work/log1") calls"

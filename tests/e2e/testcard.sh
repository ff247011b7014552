#!/usr/bin/env bash
# The test card headless: its script ends it with a frame dump (status 0); an
# unreadable script line ends it at once (125); with no script it runs until
# the tick limit (124).
set -uo pipefail
card=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export GAME_BACKEND=headless ASAN_OPTIONS=detect_leaks=0

GAME_INPUT_SCRIPT="$script" "$card"
code=$?
[ "$code" -eq 0 ] || { echo "testcard: status $code with its script"; exit 1; }
size=$(stat -c %s testcard.bmp 2>/dev/null || echo 0)
[ "$size" -eq $((1078 + 640 * 480)) ] || { echo "testcard: frame dump is $size bytes"; exit 1; }

printf '1 key A press\n2 key A sideways\n' > bad.script
err=$(GAME_INPUT_SCRIPT=bad.script "$card" 2>&1 >/dev/null)
code=$?
[ "$code" -eq 125 ] || { echo "testcard: status $code for a bad script line"; exit 1; }
case "$err" in *"bad.script line 2"*) ;; *) echo "testcard: message does not name the line: $err"; exit 1 ;; esac

err=$(GAME_INPUT_SCRIPT= GAME_MAX_TICKS=200 "$card" 2>&1 >/dev/null)
code=$?
[ "$code" -eq 124 ] || { echo "testcard: status $code at the tick limit"; exit 1; }
[ "$err" = "headless: tick limit reached" ] || { echo "testcard: tick limit message: $err"; exit 1; }
echo "testcard: headless runs end as they should"

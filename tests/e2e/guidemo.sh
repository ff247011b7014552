#!/usr/bin/env bash
# The page toolkit's demo headless on a copy of the demo data: its script
# clicks through both pages, takes a screen shot with Alt+V and quits.
set -uo pipefail
demo=$1
data=$2
script=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/c"
cd "$work/c"
GAME_BACKEND=headless GAME_DATA_ROOT="$work/c" GAME_MAX_TICKS=5000 ASAN_OPTIONS=detect_leaks=0 \
    GAME_INPUT_SCRIPT="$script" "$demo"
code=$?
[ "$code" -eq 0 ] || { echo "guidemo: status $code"; exit 1; }
for f in guidemo_start.bmp guidemo_page1.bmp guidemo_page2.bmp shots/shot0.bmp; do
    [ -s "$f" ] || { echo "guidemo: $f was not written"; exit 1; }
done
# The two pages differ, and the frames are whole 640 x 480 dumps.
cmp -s guidemo_page1.bmp guidemo_page2.bmp && { echo "guidemo: the page did not change"; exit 1; }
[ "$(stat -c %s guidemo_page1.bmp)" -eq $((1078 + 640 * 480)) ] || { echo "guidemo: frame size"; exit 1; }
echo "guidemo: both pages shown, screen shot taken"

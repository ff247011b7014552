#!/usr/bin/env bash
# The effect scenes headless: the light fades at dusk, an impact leaves its
# fireball and a crater, a burning wreck on the ground explodes; the tool checks
# each and writes its frame dumps.
set -uo pipefail
tool=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GAME_BACKEND=headless GAME_DATA_ROOT="$data" ASAN_OPTIONS=detect_leaks=0
"$tool" "$work/scene" || { echo "effectscene: status $?"; exit 1; }
count=$(ls "$work"/scene_*.bmp | wc -l)
[ "$count" -eq 19 ] || { echo "effectscene: $count frame dumps"; exit 1; }
echo "effectscene: the scenes hold"

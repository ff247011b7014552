#!/usr/bin/env bash
# Runs the whole program headless on the demo data, from start to its exit
# code: past the title into the front end, quit there, past the farewell picture.
set -uo pipefail
build=${1:-build-test}
root="$PWD/$build/drive_c"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root" "$work/d"
printf '600 mouse 588 373 1\n604 mouse 588 373 0\n900 key Return press\n' >"$work/script"
(cd "$work/d" && GAME_BACKEND=headless GAME_DATA_ROOT="$work/d" GAME_PLAYER_DIR="$work/d" GAME_INPUT_SCRIPT="$work/script" \
    GAME_MAX_TICKS=20000 "$OLDPWD/$build/game" skip_intro)
code=$?
if [ "$code" -ne 0 ]; then
    echo "smoke: game ended with $code" >&2
    exit 1
fi
echo "smoke: game ran headless and ended with 0"

#!/usr/bin/env bash
# Runs the whole program headless on the demo data, from start to its exit code.
set -euo pipefail
build=${1:-build-test}
root="$PWD/$build/drive_c"
out=$(cd "$root" && GAME_BACKEND=headless GAME_DATA_ROOT="$root" "$OLDPWD/$build/game" skip_intro)
code=$?
echo "$out"
if [ "$code" -ne 0 ]; then
    echo "smoke: game ended with $code" >&2
    exit 1
fi
echo "smoke: game ran headless and ended with 0"

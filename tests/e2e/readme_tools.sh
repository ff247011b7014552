#!/usr/bin/env bash
# The README's tool commands as a person types them after `./run`, with the
# build folder in place of "build": each must do what the README says.
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export ASAN_OPTIONS=detect_leaks=0
fail() { echo "readme tools: $*"; exit 1; }

GAME_BACKEND=headless GAME_DATA_ROOT="$build/drive_c" "$build/tools/worldview/worldview" out.bmp \
    || fail "worldview ended with $?"
[ -s out.bmp ] || fail "worldview wrote no picture"

# kit3d_demo makes its output folder, and says why when it cannot.
"$build/tools/kit3d_demo/kit3d_demo" frames/new 2 || fail "kit3d_demo ended with $?"
[ -s frames/new/frame01.bmp ] || fail "kit3d_demo wrote no frames"
: > blocked
err=$("$build/tools/kit3d_demo/kit3d_demo" blocked/sub 1 2>&1) && fail "kit3d_demo wrote under a file"
[ -n "$err" ] || fail "kit3d_demo failed without a word"
GAME_DATA_ROOT="$build/drive_c" "$build/tools/kit3d_demo/kit3d_demo" models 1 f16 || fail "kit3d_demo f16 ended with $?"
[ -s models/f1600.bmp ] || fail "kit3d_demo drew no model"

(cd "$build/drive_c" && "$build/audio/sfxplay" >"$work/sfx.txt") || fail "sfxplay ended with $?"
grep -q " ms" sfx.txt || fail "sfxplay listed no samples"
echo "readme tools: every command ran"

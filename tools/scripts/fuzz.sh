#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS,
# seeded from the demo data. Fails when any target reports a fault; the input
# that found it is kept in build-fuzz/findings/<target>/.
#   tools/scripts/fuzz.sh [SECONDS] [TARGET ...]     (default 30 seconds, every target)
# GAME_MKDATA=<an mkdata built in another tree> writes the demo data with it
# instead of building the generator here too (./test gives its sanitized one).
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}
shift || true
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DGAME_FUZZ=ON -DGAME_MKDATA="${GAME_MKDATA:-}" >/dev/null ||
    { echo "fuzz: configure failed" >&2; exit 1; }
mkdir -p "$build"
cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1 || { tail -30 "$build/build.log" >&2; echo "fuzz: build failed" >&2; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for t in "$build"/tests/fuzz/fuzz_*; do targets+=("$(basename "$t" | sed 's/^fuzz_//')"); done
fi

data="$build/drive_c"
# The targets' scratch copies of the demo data go to a folder of this run's
# own, removed at the end even when a target died without cleaning up.
TMPDIR=$(mktemp -d "$PWD/$build/tmp.XXXXXX") || exit 1
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
# No target starts the game, but any reader that asks for the player's folder
# gets a scratch one of this run's, never the user's own.
export GAME_PLAYER_DIR="$TMPDIR/player"
mkdir -p "$GAME_PLAYER_DIR"
seed() {  # seed TARGET DIR: the demo files of the target's kind, and the kept findings
    local t=$1 dir=$2
    mkdir -p "$dir"
    case $t in
        picture) find "$data" \( -iname '*.bmp' -o -iname '*.lbm' \) -size -200k | head -40 | xargs -r cp -t "$dir"
                 # The format's other shapes: padded rows, RLE8 of padded rows, the larger
                 # headers, top-down rows, short palettes, a gap before the pixels.
                 cp tests/fixtures/pictures/*.bmp tests/fixtures/pictures/*.lbm tests/fixtures/fuzz/picture/* "$dir" ;;
        model_script) cp "$data"/scripts/*.rwx "$dir" 2>/dev/null ;;
        sound_bank) cp "$data"/sfx/*.sfx "$dir" ;;
        switches) printf 'skip_intro\nrate=10\ndelay=2\nhd=c:\\game\\\n' >"$dir/switches" ;;
        config_btn) cp "$data/config.btn" "$dir" ;;
        gamestate) cp "$data/qd_exp.dat" "$dir"; cp tests/fixtures/fuzz/gamestate/* "$dir" ;;
        terrain_grid) cp "$data"/theater/qor/*.grd "$dir" ;;
        group_file) cp "$data"/theater/qor/*.grp "$dir" ;;
        object_list) cp "$data"/theater/qor/*.obj "$dir" ;;
        pilot_file) cp "$data"/pilots/*.plt "$dir" ;;
        cockpit_view) cp "$data/cockpit/cockpit2.vew" "$dir" ;;
        theatre_mission)
            printf '\x01' | cat - "$data/theater/qor.thr" >"$dir/theatre"
            printf '\x00' | cat - "$data/theater/qor/demo1.msn" >"$dir/mission" ;;
        mission)
            local i=0
            for f in theater/qor/demo1.msn theater/qor/demo1.own theater/qor/qor.vm pilots/qorp0001.plt \
                     theater/qor/demo1.air theater/qor/qor.bas theater/qor/demo1.sfc; do
                [ -f "$data/$f" ] && { printf "\\x$(printf %02x $i)" | cat - "$data/$f" >"$dir/seed$i"; }
                i=$((i + 1))
            done
            cp tests/fixtures/fuzz/ownship/* "$dir" 2>/dev/null ;;
        restore)
            cp tests/fixtures/fuzz/restore/* "$dir" 2>/dev/null; printf '\nOWNSHIP_SAVE\n' >"$dir/empty"
            # A whole save of the demo mission, every module's section in it.
            FUZZ_RESTORE_SEED="$PWD/$dir/demo.sav" "$build/tests/fuzz/fuzz_restore" -runs=0 >/dev/null 2>&1 ;;
    esac
    return 0
}

fail=0
# A unit that runs for minutes is a hang; one that runs for seconds is a busy
# machine (CI shares its cores): the unit timer is kept far above any slow
# unit, and the harness takes up any call its alarm cuts short.
run_one() {
    local t=$1 corpus="$build/corpus/$1" found="$build/findings/$1/"
    [ -d "$corpus" ] || seed "$t" "$corpus"
    mkdir -p "$found"
    ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/tests/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -timeout=300 -rss_limit_mb=3072 \
        -artifact_prefix="$found" -print_final_stats=1 >"$build/fuzz_$t.log" 2>&1
    local rc=$?
    local runs cov
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$t.log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]*' "$build/fuzz_$t.log" | tail -1)
    if [ $rc -ne 0 ]; then
        echo "fuzz_$t: FAULT (see $build/fuzz_$t.log, input in $found)"
        grep -m3 -E 'ERROR|runtime error|SUMMARY' "$build/fuzz_$t.log"
        return 1
    fi
    echo "fuzz_$t: ${runs:-0} runs, $cov, no fault"
}
export -f run_one seed
export build seconds data
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one {}' || fail=1
exit $fail

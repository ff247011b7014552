#!/usr/bin/env bash
# Runs every test program of a build whole, in one process each, with its
# tests in a shuffled order, once per seed:
#
#   tools/scripts/shuffle.sh BUILD [SEED ...]
#
# CTest starts each test on its own, so a test that leans on what an earlier
# one left behind (a queued error box, a filled table, a loaded script) passes
# there and fails here. With no seeds given it uses 99 4242 31337 7 2024 65535.
# JOBS (default 4) programs run at once; a program that runs longer than
# SHUFFLE_TIMEOUT seconds (default 900) has hung, and fails. Each run gets a scratch HOME and
# player's folder. The log of every failing run is kept and named at the end;
# the status is 1 when any run failed.
set -u
if [ $# -lt 1 ] || [ ! -d "$1/tests" ]; then
    echo "usage: $0 BUILD [SEED ...]  (BUILD holds tests/test_*)" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(99 4242 31337 7 2024 65535)
jobs=${JOBS:-4}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/shuffle.XXXXXX")
logs="$scratch/logs"
mkdir -p "$logs"

mapfile -t programs < <(find "$build/tests" -maxdepth 1 -type f -name 'test_*' -perm -u+x | sort)
if [ ${#programs[@]} -eq 0 ]; then
    echo "shuffle: no test programs in $build/tests" >&2
    exit 2
fi

run_one() {
    local program=$1 seed=$2 scratch=$3
    local name
    name=$(basename "$program")
    local home="$scratch/home-$name-$seed"
    mkdir -p "$home/player"
    local log="$scratch/logs/$name-$seed.log"
    if (cd "$(dirname "$program")" &&
        HOME="$home" GAME_PLAYER_DIR="$home/player" GAME_BACKEND=headless \
            ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
            timeout "${SHUFFLE_TIMEOUT:-900}" "$program" --gtest_shuffle --gtest_random_seed="$seed" >"$log" 2>&1); then
        echo "ok    $name seed $seed"
        rm -f "$log"
    else
        echo "FAIL  $name seed $seed (log: $log)"
        grep -E '^\[  FAILED  \] [^ ]+\.[^ ]+' "$log" | sed 's/ (.*//' | sort -u | sed 's/^/        /'
    fi
    rm -rf "$home"
}
export -f run_one
export SHUFFLE_SCRATCH="$scratch"

for program in "${programs[@]}"; do
    for seed in "${seeds[@]}"; do
        printf '%s\0%s\0' "$program" "$seed"
    done
done | xargs -0 -n 2 -P "$jobs" bash -c 'run_one "$0" "$1" "$SHUFFLE_SCRATCH"' | tee "$scratch/summary"

if grep -q '^FAIL' "$scratch/summary"; then
    echo "shuffle: $(grep -c '^FAIL' "$scratch/summary") failing run(s); logs in $logs"
    exit 1
fi
echo "shuffle: ${#programs[@]} programs x ${#seeds[@]} seeds pass"
rm -rf "$scratch"
exit 0

#!/usr/bin/env bash
# The 3D kit's rasteriser against the peer renderer (Mesa's llvmpipe on one
# thread, ../shared/peer/lpkit.c): the same two full-view layers of 2944
# triangles at 640 x 481, flat and textured (64 x 64 checker, foreshortened),
# each program pinned to the same core and run in turn for a few rounds, so
# that the figures share one stretch of the machine's load.
#
#   tools/scripts/kit_vs_peer.sh [ROUNDS] [CORE]      (defaults 5 and 3)
#   BUILD=dir (default build-rel), KIT_TUNABLES=1 (below)
#
# Each round runs the peer (median of 200 frames) and bench_kit3d (median of
# 9 repetitions, each the mean of at least 0.1 s of frames) for each case.
# The ratio is the peer's median over the kit's, per round and over all rounds
# (the median of the rounds' medians). Wall-clock times, in milliseconds.
#
# Needs: cc, libegl-dev, libgl-dev, libgl1-mesa-dri (for the peer only; not a
# dependency of the game or its tests) and a release build of the benchmarks
# (made in build-rel if missing). PEER=path picks the peer's source.
set -euo pipefail
rounds=${1:-5}
core=${2:-3}
root=$(cd "$(dirname "$0")/../.." && pwd)
peer_src=${PEER:-$root/../shared/peer/lpkit.c}
[ -f "$peer_src" ] || peer_src=/work/shared/peer/lpkit.c
peer_bin=/tmp/lpkit.$(id -u)
build=${BUILD:-$root/build-rel}

if [ ! -x "$peer_bin" ] || [ "$peer_src" -nt "$peer_bin" ]; then
    cc -O2 -o "$peer_bin" "$peer_src" -lEGL -lGL -lm
fi
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=OFF -DGAME_BENCH=ON >/dev/null
fi
cmake --build "$build" -j3 --target bench_kit3d >/dev/null

# The peer: llvmpipe on one thread, and malloc keeping its memory between
# frames (without these llvmpipe spends a fifth of its time in page faults).
# The kit runs as the game does, with the allocator's defaults; KIT_TUNABLES=1
# gives it the peer's malloc settings too (it then measures some 15 % slower:
# its buffers land elsewhere).
PEER_TUNABLES=glibc.malloc.top_pad=64M:glibc.malloc.trim_threshold=256M:glibc.malloc.mmap_threshold=32M

peer_ms() {  # MODE -> median wall ms a frame
    LP_NUM_THREADS=0 GLIBC_TUNABLES=$PEER_TUNABLES taskset -c "$core" "$peer_bin" 3000 1 200 "$1" rgba 32 |
        sed -n 's/.*wall med \([0-9.]*\) .*/\1/p'
}
kit_ms() {  # MODE -> median wall ms a frame
    env ${KIT_TUNABLES:+GLIBC_TUNABLES=$PEER_TUNABLES} taskset -c "$core" "$build/bench/bench_kit3d" --benchmark_filter="BM_$1_3000" --benchmark_repetitions=9 \
        --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true 2>/dev/null |
        awk '/_median/ { t = $2; if ($3 == "us") t /= 1000; else if ($3 == "ns") t /= 1e6; printf "%.4f\n", t }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A all
printf '%-6s %-5s %10s %10s %7s\n' round case peer_ms kit_ms ratio
for r in $(seq 1 "$rounds"); do
    for mode in flat tex; do
        p=$(peer_ms "$mode")
        k=$(kit_ms "$mode")
        all[$mode.peer]+="$p "
        all[$mode.kit]+="$k "
        printf '%-6s %-5s %10.3f %10.3f %7.2f\n' "$r" "$mode" "$p" "$k" "$(echo "$p $k" | awk '{ print $1 / $2 }')"
    done
done
echo "median of $rounds rounds, core $core:"
for mode in flat tex; do
    p=$(echo "${all[$mode.peer]}" | tr ' ' '\n' | grep . | median)
    k=$(echo "${all[$mode.kit]}" | tr ' ' '\n' | grep . | median)
    printf '%-5s peer %.3f ms  kit %.3f ms  kit faster by %.2fx\n' "$mode" "$p" "$k" "$(echo "$p $k" | awk '{ print $1 / $2 }')"
done

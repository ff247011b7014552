#!/usr/bin/env bash
# The 3D kit's rasteriser against the peer renderer (Mesa's llvmpipe on one
# thread, ../shared/peer/lpkit.c beside the checkout): the same two full-view
# layers at 640 x 481, of 2944 and of 30,000 triangles, flat and textured
# (64 x 64 checker, foreshortened), each program pinned to the same core and
# run in turn for a few rounds, so that the figures share one stretch of the
# machine's load. The side that runs first alternates from round to round.
#
#   tools/scripts/kit_vs_peer.sh [ROUNDS] [CORE]      (defaults 11 and 3)
#   BUILD=dir (default build-rel), PEER=path (default ../shared/peer/lpkit.c
#   beside the checkout), KIT_TUNABLES=1 (below)
#
# Both sides give the median time of a frame: the peer of 200 frames (clear,
# draw, finish), bench_kit3d of every frame it runs in 0.5 s (begin, clear,
# draw, end). Processor time by default (the peer's "cpu med", the kit's
# cpu_median_us: on a shared machine waiting for the core does not count);
# CLOCK=wall compares wall-clock medians (the peer's "wall med", the kit's
# median_us). The ratio is the peer's median over the kit's, per round and
# over all rounds. Over all rounds each figure is the median of the rounds'
# figures with its spread beside it: the middle half of the rounds [lower
# quartile-upper quartile] and, for the ratio, the lowest and highest round
# too. A spread as wide as the figure itself says the machine's load changed
# under the run: run it again, or with more rounds. Milliseconds.
#
# Needs: cc, libegl-dev, libgl-dev, libgl1-mesa-dri (for the peer only; not a
# dependency of the game or its tests) and a release build of the benchmarks
# (made in build-rel if missing).
set -euo pipefail
rounds=${1:-11}
core=${2:-3}
root=$(cd "$(dirname "$0")/../.." && pwd)
peer_src=${PEER:-$root/../shared/peer/lpkit.c}
if [ ! -f "$peer_src" ]; then
    echo "kit_vs_peer.sh: the peer's source is not at $peer_src" >&2
    echo "  (it is ../shared/peer/lpkit.c beside the checkout; PEER=path names another)" >&2
    exit 1
fi
peer_bin=${TMPDIR:-/tmp}/lpkit.$(id -u)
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
# glibc reads these tunables in bytes, with no K/M suffix ("64M" would be 64
# bytes: every allocation of 32 bytes or more an mmap, the peer some ten times
# slower; `ld.so --list-tunables` shows what it took). The kit runs as the game
# does, with the allocator's defaults; KIT_TUNABLES=1 gives it the peer's
# settings too.
PEER_TUNABLES=glibc.malloc.top_pad=67108864:glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=33554432

clock=${CLOCK:-cpu}
case $clock in
    cpu) peer_field=cpu kit_counter=cpu_median_us ;;
    wall) peer_field=wall kit_counter=median_us ;;
    *) echo "kit_vs_peer.sh: CLOCK is cpu or wall" >&2; exit 1 ;;
esac

peer_ms() {  # MODE TRIANGLES -> median ms a frame
    LP_NUM_THREADS=0 GLIBC_TUNABLES=$PEER_TUNABLES taskset -c "$core" "$peer_bin" "$2" 1 200 "$1" rgba 32 |
        sed -n "s/.*$peer_field med \([0-9.]*\) .*/\1/p"
}
kit_ms() {  # MODE TRIANGLES -> median ms a frame
    env ${KIT_TUNABLES:+GLIBC_TUNABLES=$PEER_TUNABLES} taskset -c "$core" "$build/bench/bench_kit3d" \
        --benchmark_filter="BM_$1_$2_" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
        python3 -c '
import csv, sys
rows = [r for r in csv.reader(sys.stdin)]
head = next(i for i, r in enumerate(rows) if r and r[0] == "name")
col = rows[head].index(sys.argv[1])
print("%.4f" % (float(rows[head + 1][col]) / 1000))' "$kit_counter"
}
# The figures on standard input at fraction Q of the way from the lowest to
# the highest (0.5 the median, 0.25 and 0.75 the quartiles), between neighbours.
quantile() {
    sort -g | awk -v q="$1" '{ v[NR] = $1 } END { p = 1 + q * (NR - 1); i = int(p); f = p - i
        printf "%.6g\n", (i < NR) ? v[i] + f * (v[i + 1] - v[i]) : v[i] }'
}
median() { quantile 0.5; }
spread() { printf '[%.3f-%.3f]' "$(quantile 0.25 <<<"$1")" "$(quantile 0.75 <<<"$1")"; }
ratio() { echo "$1 $2" | awk '{ printf "%.2f", $1 / $2 }'; }

cases="flat:3000 tex:3000 flat:30000 tex:30000"
declare -A all
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-6s %-5s %6s %-5s %10s %10s %7s\n' round case tris first peer_ms kit_ms ratio
for r in $(seq 1 "$rounds"); do
    for c in $cases; do
        mode=${c%:*} n=${c#*:}
        if [ $((r % 2)) = 1 ]; then
            first=peer; p=$(peer_ms "$mode" "$n"); k=$(kit_ms "$mode" "$n")
        else
            first=kit; k=$(kit_ms "$mode" "$n"); p=$(peer_ms "$mode" "$n")
        fi
        all[$c.peer]+="$p "
        all[$c.kit]+="$k "
        all[$c.ratio]+="$(ratio "$p" "$k") "
        printf '%-6s %-5s %6s %-5s %10.3f %10.3f %7s\n' "$r" "$mode" "$n" "$first" "$p" "$k" "$(ratio "$p" "$k")"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "median of $rounds rounds [middle half of the rounds], $clock time, core $core (ratio: also lowest-highest):"
for c in $cases; do
    ps=$(echo "${all[$c.peer]}" | tr ' ' '\n' | grep .)
    ks=$(echo "${all[$c.kit]}" | tr ' ' '\n' | grep .)
    rs=$(echo "${all[$c.ratio]}" | tr ' ' '\n' | grep . | sort -g)
    p=$(median <<<"$ps") k=$(median <<<"$ks")
    printf '%-5s %6s  peer %.3f ms %s  kit %.3f ms %s  kit faster by %.2fx %s (%s-%s)\n' "${c%:*}" "${c#*:}" \
        "$p" "$(spread "$ps")" "$k" "$(spread "$ks")" "$(ratio "$p" "$k")" "$(spread "$rs")" \
        "$(head -1 <<<"$rs")" "$(tail -1 <<<"$rs")"
done

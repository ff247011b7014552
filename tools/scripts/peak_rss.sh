#!/usr/bin/env bash
# The peak resident memory of a whole headless run that flies the demo mission:
# the Control Center's fly button, then SECONDS of flight with no input, then
# End Mission from the pause menu, back to the control centre (or, when the
# flight ended in the meantime, the second choice of its menu). Prints the peak
# in kilobytes and megabytes and fails when it is over LIMIT_MB.
#
#   tools/scripts/peak_rss.sh [GAME [DATA_ROOT [SECONDS [LIMIT_MB]]]]
#
# Defaults: build-rel/game, build-rel/drive_c, 60 seconds, 64 MB. The data root
# is copied first and the copy is the player's folder too, so the run changes
# nothing in the data root and never flies the user's own pilots.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
game=$(realpath "${1:-$here/build-rel/game}")
data=$(realpath "${2:-$here/build-rel/drive_c}")
seconds=${3:-60}
limit_mb=${4:-64}
[ -x "$game" ] || { echo "peak_rss: no game at $game" >&2; exit 2; }
[ -f "$data/qd_exp.dat" ] || { echo "peak_rss: no data root at $data (build the demo_data target)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/drive_c"
# The flight starts about 1200 ticks in (title, the fly button clicked at 650,
# the loading pictures); 100 ticks are a second.
end=$((1200 + seconds * 100))
cat >"$work/script" <<EOF
650 mouse 586 439 1
654 mouse 586 439 0
$end key Escape press
$((end + 100)) key Down press
$((end + 120)) key Return press
$((end + 500)) key Return press
EOF

python3 - "$game" "$work" "$limit_mb" <<'PY'
import os, resource, subprocess, sys
game, work, limit_mb = sys.argv[1], sys.argv[2], float(sys.argv[3])
env = dict(os.environ, GAME_BACKEND="headless", GAME_DATA_ROOT=f"{work}/drive_c", GAME_PLAYER_DIR=f"{work}/drive_c",
           GAME_INPUT_SCRIPT=f"{work}/script", GAME_MAX_TICKS="100000")
run = subprocess.run([game, "skip_intro"], cwd=f"{work}/drive_c", env=env,
                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss  # kilobytes on Linux
print(f"peak resident memory: {peak_kb} kB ({peak_kb / 1024:.1f} MB); the game ended with {run.returncode}")
# 3: back to the control centre; 0: out to DOS (a long flight may end in the
# death menu, whose second choice the same keys pick).
if run.returncode not in (0, 3):
    sys.stderr.write(run.stderr)
    sys.exit(f"peak_rss: the run failed ({run.returncode})")
if peak_kb > limit_mb * 1024:
    sys.exit(f"peak_rss: over {limit_mb:g} MB")
PY

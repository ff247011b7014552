#!/usr/bin/env bash
# Runs every headless end-to-end test of a build and keeps, per test, the
# checksum of every file its runs left behind (frames, saves, pilot files,
# sound logs, the game's output). Two captures compare with diff:
#   tools/scripts/e2e_capture.sh build-test /tmp/before
#   ... change the code, rebuild ...
#   tools/scripts/e2e_capture.sh build-test /tmp/after
#   diff -r /tmp/before /tmp/after      # no output: the runs are the same
# A file that differs is seen again with KEEP=DIR on that test (frame dumps).
set -euo pipefail
build=${1:?build folder}
out=${2:?capture folder}
rm -rf "$out" && mkdir -p "$out"
out=$(cd "$out" && pwd)
E2E_CAPTURE="$out" ctest --test-dir "$build" -R '^e2e_' -j "${JOBS:-$(nproc)}" --output-on-failure

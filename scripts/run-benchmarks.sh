#!/usr/bin/env bash
# Runs every benchmark program the build made (under the display that
# scripts/with-display.sh provides) and prints their figures.
set -uo pipefail
build=${1:-build}
status=0
while IFS= read -r bench; do
    echo "== $(basename "$bench")"
    "$bench" || status=1
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
exit $status

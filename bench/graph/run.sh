#!/bin/bash
# Times the graph drawing benchmarks of qor_bench and, in the same run, the speech program's
# Draw of the same 10-minute sound (its peer figure), and prints the ratio.
# Usage: bench/graph/run.sh build/bin/qor_bench
set -euo pipefail
bench=${1:-build/bin/qor_bench}
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

ours=$("$bench" --benchmark_filter='BM_SignalPolyline|BM_GraphAxisObjects' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_/ { gsub(/"/, "", $1); printf "%s %s\n", $1, $3 }')
echo "$ours" | while read -r name ms; do printf "%-36s %8.2f ms\n" "$name" "$ms"; done

praat_out=$(praat --run "$here/praat_draw.praat")
echo "$praat_out"
draw=$(echo "$praat_out" | awk '/praat_draw_seconds/ { print $2 * 1000 }')
png=$(echo "$praat_out" | awk '/praat_png_seconds/ { print $2 * 1000 }')
polyline=$(echo "$ours" | awk '/BM_SignalPolyline/ { print $2 }')
awk -v a="$polyline" -v b="$draw" -v c="$png" 'BEGIN {
    printf "polyline / praat Draw: %.2f (%.1f ms against %.1f ms)\n", a / b, a, b
    printf "polyline / praat Draw and PNG rendering: %.2f (%.1f ms against %.1f ms)\n", a / c, a, c }'

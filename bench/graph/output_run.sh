#!/bin/bash
# Times the graph layout and output benchmarks of qor_bench and, in the same run, the speech
# program saving an 8-pane picture as PNG and PDF (the peer figures), and prints the ratios
# with the machine's load.
# Usage: bench/graph/output_run.sh build-bench/bin/qor_bench
set -euo pipefail
bench=${1:-build-bench/bin/qor_bench}
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
uptime
ours=$("$bench" --benchmark_filter='BM_GraphLayoutPositions|BM_GraphToPng|BM_GraphToPdf' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_/ { gsub(/"/, "", $1); printf "%s %s %s %s\n", $1, $3, $4, $5 }')
echo "$ours" | while read -r name wall cpu unit; do printf "%-28s %10.3f %s wall %10.3f %s CPU\n" "$name" "$wall" "$unit" "$cpu" "$unit"; done
praat_out=$(praat --run "$here/praat_output.praat")
echo "$praat_out"
png=$(echo "$praat_out" | awk '/praat_png_seconds/ { print $2 * 1000 }')
pdf=$(echo "$praat_out" | awk '/praat_pdf_seconds/ { print $2 * 1000 }')
ours_png=$(echo "$ours" | awk '$1 == "BM_GraphToPng" { print $2 }')
ours_pdf=$(echo "$ours" | awk '$1 == "BM_GraphToPdf" { print $2 }')
awk -v a="$ours_png" -v b="$png" -v c="$ours_pdf" -v d="$pdf" 'BEGIN {
    printf "PNG / praat: %.2f (%.1f ms against %.1f ms)\n", a / b, a, b
    printf "PDF / praat: %.2f (%.1f ms against %.1f ms)\n", c / d, c, d }'

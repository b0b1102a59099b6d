#!/bin/bash
# Times the graph layout and output benchmarks of qor_bench and, in the same run, the speech
# program saving an 8-pane picture as PNG and PDF (the peer figures), and prints the ratios.
# Usage: bench/graph/output_run.sh build-bench/bin/qor_bench
set -euo pipefail
bench=${1:-build-bench/bin/qor_bench}
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$bench" --benchmark_filter='BM_GraphLayoutPositions|BM_GraphToPng|BM_GraphToPdf' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_/ { gsub(/"/, "", $1); printf "%-28s %10.3f %s\n", $1, $3, $5 }' | tee /tmp/qor_output_bench.txt
praat --run "$here/praat_output.praat"

#!/bin/bash
# Times the display export benchmarks of qor_bench (a 1920 × 1080 display with a dialog pane,
# a 10-minute waveform and a spectrogram, as PNG, EMF and PDF, and the same recorded picture
# replayed into a plain QPdfWriter) and, in the same run, the speech program drawing the
# same sound and its spectrogram and saving them as a 1920 × 1080 PNG and as PDF; prints the
# ratios with the machine's load. The PNG's peer time includes its drawing, the PDF's only
# the save of the picture already drawn.
# Usage: bench/graph/export_run.sh build/bin/qor_bench
set -euo pipefail
bench=${1:-build/bin/qor_bench}
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
uptime
ours=$("$bench" --benchmark_filter='BM_DisplayTo|BM_PictureToQPdfWriter' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_/ { gsub(/"/, "", $1); sub(/\/real_time/, "", $1); printf "%s %s %s %s\n", $1, $3, $4, $5 }')
echo "$ours" | while read -r name wall cpu unit; do printf "%-28s %10.3f %s wall %10.3f %s CPU\n" "$name" "$wall" "$unit" "$cpu" "$unit"; done
praat_out=$(praat --run "$here/praat_export.praat")
echo "$praat_out"
figure() { echo "$ours" | awk -v n="$1" '$1 == n { print $2 }'; }
awk -v png="$(figure BM_DisplayToPng)" -v pdf="$(figure BM_DisplayToPdf)" -v emf="$(figure BM_DisplayToEmf)" \
    -v qpdf="$(figure BM_PictureToQPdfWriter)" \
    -v ppng="$(echo "$praat_out" | awk '/praat_png_seconds/ { print $2 * 1000 }')" \
    -v ppdf="$(echo "$praat_out" | awk '/praat_pdf_seconds/ { print $2 * 1000 }')" 'BEGIN {
    printf "PNG / praat: %.2f (%.1f ms against %.1f ms)\n", png / ppng, png, ppng
    printf "PDF / praat: %.2f (%.1f ms against %.1f ms)\n", pdf / ppdf, pdf, ppdf
    printf "EMF / picture into QPdfWriter: %.2f (%.1f ms against %.1f ms)\n", emf / qpdf, emf, qpdf }'

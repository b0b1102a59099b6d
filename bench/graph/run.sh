#!/bin/bash
# Times the graph drawing benchmarks of qor_bench and, in the same run, the speech program's
# Draw of the same 10-minute sound (its peer figure), and prints the ratios: the polyline and
# the waveform road (a transfer into a waveform until DATASETLOADED and its first view, the
# full view rebuilt from the block extremes, a hundredth of the sound rebuilt from the samples),
# and the spectrogram road against its Paint of a spectrogram of the same sound.
# Usage: bench/graph/run.sh build/bin/qor_bench
set -euo pipefail
bench=${1:-build/bin/qor_bench}
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

ours=$("$bench" --benchmark_filter='BM_SignalPolyline|BM_GraphAxisObjects|BM_Wave|BM_InputHandOver' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_/ { gsub(/"/, "", $1); printf "%s %s\n", $1, $3 }')
echo "$ours" | while read -r name ms; do printf "%-56s %8.2f ms\n" "$name" "$ms"; done

praat_out=$(praat --run "$here/praat_draw.praat")
echo "$praat_out"
draw=$(echo "$praat_out" | awk '/praat_draw_seconds/ { print $2 * 1000 }')
png=$(echo "$praat_out" | awk '/praat_png_seconds/ { print $2 * 1000 }')
polyline=$(echo "$ours" | awk '/BM_SignalPolyline/ { print $2 }')
awk -v a="$polyline" -v b="$draw" -v c="$png" 'BEGIN {
    printf "polyline / praat Draw: %.2f (%.1f ms against %.1f ms)\n", a / b, a, b
    printf "polyline / praat Draw and PNG rendering: %.2f (%.1f ms against %.1f ms)\n", a / c, a, c }'
range=$(echo "$praat_out" | awk '/praat_draw_range_seconds/ { print $2 * 1000 }')
figure() { echo "$ours" | awk -v n="$1" 'index($1, n) == 1 { print $2 }'; }
awk -v t="$(figure BM_WaveTransferAndFirstView)" -v a="$(figure BM_WaveAppendAndFirstView)" \
    -v h="$(figure BM_InputHandOverOnly)" -v e="$(figure BM_WaveFullViewFromExtremes)" \
    -v r="$(figure BM_WaveHundredthFromRaw)" -v b="$draw" -v c="$range" 'BEGIN {
    printf "waveform transfer and first view / praat Draw: %.2f (%.1f ms against %.1f ms)\n", t / b, t, b
    printf "  of which the appends and the first view: %.2f (%.1f ms), the hand-over of the blocks alone: %.1f ms\n", a / b, a, h
    printf "full view from the block extremes / praat Draw: %.3f (%.2f ms against %.1f ms)\n", e / b, e, b
    printf "a hundredth from the samples / praat Draw of 6 s: %.2f (%.2f ms against %.2f ms)\n", r / c, r, c }'

# The spectrogram road against the speech program's Paint of its spectrogram of the same
# sound (its analysis timed apart), and a streaming line against one plain drawImage.
spec=$("$bench" --benchmark_filter='BM_Spectrogram|BM_PlainIndexed8Draw' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_/ { gsub(/"/, "", $1); printf "%s %s %s\n", $1, $3, $5 }')
echo "$spec" | while read -r name time unit; do printf "%-56s %10.2f %s\n" "$name" "$time" "$unit"; done
praat_spec=$(praat --run "$here/praat_spectrogram.praat")
echo "$praat_spec"
spec_figure() { echo "$spec" | awk -v n="$1" 'index($1, n) == 1 { print $2 }'; }
awk -v f="$(spec_figure BM_SpectrogramFeedAndWholeView)" -v t="$(spec_figure BM_SpectrogramTenthFromHistory)" \
    -v l="$(spec_figure BM_SpectrogramStreamingLine)" -v p="$(spec_figure BM_PlainIndexed8Draw)" \
    -v w="$(echo "$praat_spec" | awk '/praat_spectrogram_paint_seconds/ { print $2 * 1000 }')" \
    -v x="$(echo "$praat_spec" | awk '/praat_spectrogram_paint_tenth_seconds/ { print $2 * 1000 }')" 'BEGIN {
    printf "spectrogram feed and whole view / praat Paint: %.2f (%.1f ms against %.1f ms)\n", f / w, f, w
    printf "a tenth reloaded from the history / praat Paint of 60 s: %.2f (%.1f ms against %.1f ms)\n", t / x, t, x
    printf "streaming line / plain Indexed8 drawImage: %.2f (%.0f us against %.0f us)\n", l / p, l, p }'

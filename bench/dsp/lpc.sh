#!/bin/bash
# LPC of order 16 over 10 minutes of 16 kHz audio, 25-ms Hamming frames every 5 ms, in the
# same run: our WINDOW -> LPCOEFS atoms (qor_bench) and Praat's To LPC (autocorrelation) on
# the same signal as a WAV file; then SPECTRUM -> PEAKS. Prints the times and the ratio.
#   bench/dsp/lpc.sh build/bin/qor_bench
set -euo pipefail
bench=${1:-build/bin/qor_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../lib/common.sh"
lpc=$(bench_best 'BM_WindowLpc16_10min16k$')
peaks=$(bench_best 'BM_SpectrumPeaks_10min16k$')
write_test_signal
cat > "$work/lpc.praat" <<PRAAT
sound = Read from file: "$work/signal.wav"
stopwatch
lpc = To LPC (autocorrelation): 16, 0.025, 0.005, 50
elapsed = stopwatch
writeInfoLine: fixed$ (elapsed, 4)
PRAAT
praat_best=$(praat_best "$work/lpc.praat")
/usr/bin/python3 -c "
lpc, praat, peaks = $lpc, $praat_best, $peaks
print(f'WINDOW -> LPCOEFS (order 16, 120,000 frames): {lpc:.3f} s')
print(f'Praat To LPC (autocorrelation):              {praat:.3f} s  (ours / Praat = {lpc / praat:.2f})')
print(f'SPECTRUM -> PEAKS (512 points every 10 ms):   {peaks:.3f} s')
"

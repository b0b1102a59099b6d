#!/bin/bash
# LPC of order 16 over 10 minutes of 16 kHz audio, 25-ms Hamming frames every 5 ms, in the
# same run: our WINDOW -> LPCOEFS atoms (qor_bench) and Praat's To LPC (autocorrelation) on
# the same signal as a WAV file; then SPECTRUM -> PEAKS. Prints the times and the ratio.
#   bench/dsp/lpc.sh build/bin/qor_bench
set -euo pipefail
bench=${1:-build/bin/qor_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
best() {
  "$bench" --benchmark_filter="$1" --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null |
    /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"]; print(min(x["real_time"] for x in b if x.get("run_type") == "iteration") / 1000.0)'
}
lpc=$(best 'BM_WindowLpc16_10min16k$')
peaks=$(best 'BM_SpectrumPeaks_10min16k$')
/usr/bin/python3 - "$work" <<'PY'
import sys, wave
import numpy as np
rate, seconds = 16000, 600
t = np.arange(rate * seconds) / rate
x = 0.3 * np.sin(2 * np.pi * 440 * t) + 0.2 * np.sin(2 * np.pi * 1234.5 * t) + 0.1 * np.sin(2 * np.pi * (100 + 5 * t) * t)
with wave.open(sys.argv[1] + "/signal.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes((x * 32767).astype("<i2").tobytes())
PY
cat > "$work/lpc.praat" <<PRAAT
sound = Read from file: "$work/signal.wav"
stopwatch
lpc = To LPC (autocorrelation): 16, 0.025, 0.005, 50
elapsed = stopwatch
writeInfoLine: fixed$ (elapsed, 4)
PRAAT
praat_best=inf
for _ in 1 2 3; do
  t=$(praat --run "$work/lpc.praat")
  praat_best=$(/usr/bin/python3 -c "print(min(float('$praat_best'), $t))")
done
/usr/bin/python3 -c "
lpc, praat, peaks = $lpc, $praat_best, $peaks
print(f'WINDOW -> LPCOEFS (order 16, 120,000 frames): {lpc:.3f} s')
print(f'Praat To LPC (autocorrelation):              {praat:.3f} s  (ours / Praat = {lpc / praat:.2f})')
print(f'SPECTRUM -> PEAKS (512 points every 10 ms):   {peaks:.3f} s')
"

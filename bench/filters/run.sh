#!/bin/bash
# The short-time spectrum atoms, in the same run:
#  - PVANA over 10 minutes of 16 kHz audio, 2 ms hop, 1,024-point transforms (qor_bench, units
#    run inline over a FLOAT WAVE item) against Praat's To Spectrogram on the same signal with
#    the same frame count (Gaussian window of 0.016 s effective length, 2 ms step, 15.625 Hz
#    bins: 1,024 points; 299,985 frames against PVANA's 300,031);
#  - FFANA -> FFSYN and MULACGA -> MULACGS per block against a plain FFTW r2c/c2r loop over
#    the same 2,000 blocks of 512 samples.
#   bench/filters/run.sh build/bin/qor_bench
set -euo pipefail
bench=${1:-build/bin/qor_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
best() {
  "$bench" --benchmark_filter="$1" --benchmark_format=json 2>/dev/null |
    /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"]; print(min(x["real_time"] for x in b if x.get("run_type") == "iteration") / 1000.0)'
}
pvana=$(best 'BM_PvanaUnit_10min16k/')
pvfreq=$(best 'BM_PvanaFrequenciesUnit_10min16k/')
ffsyn=$(best 'BM_FfanaFfsynUnit$')
mulac=$(best 'BM_MulacGaGsUnit$')
plain=$(best 'BM_PlainFftwBlocks$')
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
cat > "$work/spectrogram.praat" <<PRAAT
sound = Read from file: "$work/signal.wav"
stopwatch
spectrogram = To Spectrogram: 0.016, 8000, 0.002, 15.625, "Gaussian"
elapsed = stopwatch
writeInfoLine: fixed$ (elapsed, 4)
PRAAT
praat_best=inf
for _ in 1 2 3; do
  t=$(praat --run "$work/spectrogram.praat")
  praat_best=$(/usr/bin/python3 -c "print(min(float('$praat_best'), $t))")
done
/usr/bin/python3 -c "
p, q, pr, f, m, n = $pvana, $pvfreq, $praat_best, $ffsyn, $mulac, $plain
print('PVANA, 10 min at 16 kHz, 1,024 points / 2 ms (Complex):     %.3f s' % p)
print('PVANA, the same as magnitudes and frequencies:             %.3f s' % q)
print('Praat To Spectrogram, same signal and frame count:         %.3f s' % pr)
print('ratio (Praat / PVANA): %.1f, with frequencies %.1f (target >= 2)' % (pr / p, pr / q))
print('FFANA -> FFSYN, 2,000 blocks of 512:                       %.1f ms' % (f * 1000))
print('MULACGA -> MULACGS, 2,000 hops of 512:                     %.1f ms' % (m * 1000))
print('plain FFTW r2c/c2r, the same blocks:                       %.1f ms' % (n * 1000))
print('ratios (ours / FFTW loop): %.2f and %.2f (target <= 1.3)' % (f / n, m / n))"

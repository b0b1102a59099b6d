#!/bin/bash
# The spectrum of 10 minutes of 16 kHz audio, 512 points every 10 ms, in the same run: a
# script's unit SSIGIN -> SPECTRUM run by the program (bench/dsp/spectrum.qor, 30-ms frames
# padded to 512 points), the SPECTRUM atom alone on 512-sample frames with its phases
# (qor_bench), Praat's To Spectrogram on the same signal as a WAV file, and the FFT alone
# against numpy.fft.rfft on the same frames. Prints the times and the ratios.
#   bench/dsp/run.sh build/bin/qor_bench [build/bin/qor]
set -euo pipefail
bench=${1:-build/bin/qor_bench}
qor=${2:-$(dirname "$bench")/qor}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../lib/common.sh"
spectrum=$(bench_best 'BM_SpectrumFrames_10min16k$')
fft=$(bench_best 'BM_RealFFT512_10min16k$')
# The same signal for Praat (16-bit WAV) and numpy (doubles).
numpy=$(/usr/bin/python3 - "$work" <<'PY'
import sys, time, wave
import numpy as np
work = sys.argv[1]
rate, seconds, n, hop = 16000, 600, 512, 160
t = np.arange(rate * seconds) / rate
x = 0.3 * np.sin(2 * np.pi * 440 * t) + 0.2 * np.sin(2 * np.pi * 1234.5 * t) + 0.1 * np.sin(2 * np.pi * (100 + 5 * t) * t)
with wave.open(work + "/signal.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes((x * 32767).astype("<i2").tobytes())
frames = np.lib.stride_tricks.sliding_window_view(x, n)[::hop]
frames = np.ascontiguousarray(frames)
best = float("inf")
for _ in range(5):
    s = time.perf_counter()
    np.fft.rfft(frames, axis=1)
    best = min(best, time.perf_counter() - s)
print(best)
PY
)
cat > "$work/spectrogram.praat" <<PRAAT
sound = Read from file: "$work/signal.wav"
stopwatch
# A Gaussian window of 0.016 s effective length spans 512 samples at 16 kHz.
spectrogram = To Spectrogram: 0.016, 8000, 0.01, 31.25, "Gaussian"
elapsed = stopwatch
writeInfoLine: fixed$ (elapsed, 4)
PRAAT
praat_best=$(praat_best "$work/spectrogram.praat")
# The best of three runs of the script, in seconds.
unit=inf
for _ in 1 2 3; do
  ms=$(QOR_BENCH_DIR="$work" "$qor" -platform offscreen "$here/spectrum.qor" 2>&1 | sed -n 's/^spectrum-ms \([0-9]*\).*/\1/p')
  unit=$(/usr/bin/python3 -c "print(min(float('$unit'), $ms / 1000))")
done
/usr/bin/python3 -c "
u, s, f, p, n = $unit, $spectrum, $fft, $praat_best, $numpy
print('unit SSIGIN -> SPECTRUM, 10 min at 16 kHz, 512 points / 10 ms: %.3f s' % u)
print('SPECTRUM atom alone with phases, same frames:                %.3f s' % s)
print('Praat To Spectrogram, same signal:                           %.3f s' % p)
print('ratio (Praat / unit): %.1f (target >= 4); Praat / atom: %.1f' % (p / u, p / s))
print('real FFT alone, same frames:                           %.3f s' % f)
print('numpy.fft.rfft, same frames:                           %.3f s' % n)
print('ratio (ours / numpy): %.2f (target <= 1.2)' % (f / n))"

#!/bin/bash
# The "F0AC" built-in over 10 minutes of 16 kHz audio (qor_bench BM_F0AC_10min16k: 120 Hz
# pulses through resonators at 700, 1220 and 2600 Hz) against Praat's To Pitch (ac) with the
# same parameters on the same signal, in the same run. Frames run on up to four threads.
#   bench/pitch/builtin.sh build/bin/qor_bench
set -euo pipefail
bench=${1:-build/bin/qor_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(cd "$(dirname "$0")" && pwd)/../lib/common.sh"
/usr/bin/python3 - "$work" <<'PY'
import sys, wave, math
import numpy as np, scipy.signal as ss
fs, n = 16000, 600 * 16000
x = np.zeros(n); x[::round(fs / 120)] = 1.0
for f, b in ((700, 80), (1220, 90), (2600, 120)):
    r = math.exp(-math.pi * b / fs)
    x = ss.lfilter([1.0], [1.0, -2 * r * math.cos(2 * math.pi * f / fs), r * r], x)
x = 0.5 * x / np.max(np.abs(x))
with wave.open(sys.argv[1] + "/vowel16.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(fs)
    w.writeframes((x * 32767).astype("<i2").tobytes())
PY
cat > "$work/pitch.praat" <<PRAAT
sound = Read from file: "$work/vowel16.wav"
stopwatch
pitch = To Pitch (ac): 0.01, 75, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, 400
writeInfoLine: fixed$ (stopwatch, 3)
PRAAT
ours=$(bench_best 'BM_F0AC_10min16k' 3)
praat=$(praat_best "$work/pitch.praat")
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg)"
/usr/bin/python3 -c "print(f'\"F0AC\" built-in, 10 min 16 kHz, frames on up to 4 threads: {$ours:.3f} s (goal 0.3 s); Praat To Pitch (ac) {$praat:.3f} s; ratio {$ours / $praat:.2f}')"

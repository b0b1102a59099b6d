#!/bin/bash
# LPC and formant tracks of 10 minutes of 16 kHz audio (25-ms frames every 6.25 ms, order 10)
# against Praat on the same signal, in the same run:
# - "LPC" per frame through the evaluator (qor_bench BM_LpcFrames_10min16k), and in a script
#   loop of the real program (lpc_loop.qor), against Praat's To LPC (autocorrelation);
# - "LPC", "pztf" and "FORMANTS" (qor_bench BM_FormantTracks_10min16k) against Praat's
#   To Formant (burg).
#   bench/eval/formants.sh build/bin/qor_bench build/bin/qor
set -euo pipefail
bench=${1:-build/bin/qor_bench}
qor=${2:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
best() {
  "$bench" --benchmark_filter="$1" --benchmark_repetitions=3 --benchmark_format=json 2>/dev/null |
    /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"]; print(min(x["real_time"] for x in b if x.get("run_type") == "iteration") / 1000.0)'
}
# The benchmark's signal: 120 Hz pulses through resonators at 700, 1220 and 2600 Hz.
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
lpc=$(best 'BM_LpcFrames_10min16k')
tracks=$(best 'BM_FormantTracks_10min16k')
loop_ms=$(QOR_BENCH_DIR="$work" "$qor" -platform offscreen "$here/lpc_loop.qor" 2>&1 | sed -n 's/^lpc-loop-ms \([0-9]*\).*/\1/p')
cat > "$work/lpc.praat" <<PRAAT
sound = Read from file: "$work/vowel16.wav"
stopwatch
lpc = To LPC (autocorrelation): 10, 0.025, 0.00625, 50
writeInfoLine: fixed$ (stopwatch, 4)
PRAAT
cat > "$work/formant.praat" <<PRAAT
sound = Read from file: "$work/vowel16.wav"
stopwatch
formant = To Formant (burg): 0.00625, 5, 5500, 0.025, 50
writeInfoLine: fixed$ (stopwatch, 4)
PRAAT
praat_lpc=inf
praat_formant=inf
for _ in 1 2 3; do
  t=$(praat --run "$work/lpc.praat"); praat_lpc=$(/usr/bin/python3 -c "print(min(float('$praat_lpc'), $t))")
  t=$(praat --run "$work/formant.praat"); praat_formant=$(/usr/bin/python3 -c "print(min(float('$praat_formant'), $t))")
done
/usr/bin/python3 -c "
lpc, tracks, loop, pl, pf = $lpc, $tracks, ${loop_ms:-0} / 1000, $praat_lpc, $praat_formant
print(f'LPC per frame through EVAL (96,000 frames): {lpc:.3f} s; Praat To LPC (autocorrelation) {pl:.3f} s; Praat / ours = {pl / lpc:.2f}')
print(f'LPC in a script loop of qor:                {loop:.3f} s; Praat / ours = {pl / loop if loop else 0:.2f}')
print(f'LPC, pztf, FORMANTS (goal 3 s):             {tracks:.3f} s; Praat To Formant (burg) {pf:.3f} s; Praat / ours = {pf / tracks:.2f}')
"

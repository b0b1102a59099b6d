#!/bin/bash
# The demo's analysis (examples/demo.qor: F0 track, formant tracks, spectrogram of its
# synthesised 1.2 s) by the real program against Praat's To Pitch, To Formant (burg) and To
# Spectrogram, each with its defaults, on the same file in the same run, ROUNDS (10) times
# each; prints both times and their ratio.
#   bench/demo/run.sh [build/bin/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
rounds=${ROUNDS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$qor" -platform offscreen "$here/../../examples/demo.qor" "$work" > /dev/null 2>&1
out=$(QOR_BENCH_DIR="$work" QOR_BENCH_ROUNDS="$rounds" "$qor" -platform offscreen "$here/analysis.qor" 2>&1)
echo "$out" | grep '^demo-analysis-ms'
ours=$(echo "$out" | sed -n 's/^demo-analysis-ms \([0-9]*\).*/\1/p')
first=$(echo "$out" | sed -n 's/.* first-round-ms \([0-9]*\).*/\1/p')
cat > "$work/analysis.praat" <<PRAAT
sound = Read from file: "$work/demo.wav"
stopwatch
for i to $rounds
  selectObject: sound
  pitch = To Pitch: 0, 75, 600
  selectObject: sound
  formant = To Formant (burg): 0, 5, 5500, 0.025, 50
  selectObject: sound
  spectrogram = To Spectrogram: 0.005, 5000, 0.002, 20, "Gaussian"
  removeObject: pitch, formant, spectrogram
endfor
writeInfoLine: fixed$ (stopwatch, 4)
PRAAT
praat=$(praat --run "$work/analysis.praat")
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg)"
/usr/bin/python3 -c "
ours, first, peer, n = $ours / 1000, $first / 1000, $praat, $rounds
print(f'demo analysis, {n} rounds: {ours:.3f} s; Praat To Pitch, To Formant (burg), To Spectrogram: {peer:.3f} s; ratio {ours / peer:.2f} (goal below 1)')
if n > 1:
    rest = (ours - first) / (n - 1)
    print(f'  first round {first:.3f} s (with the one-time costs), later rounds {rest:.4f} s each; Praat {peer / n:.4f} s a round; ratio of the later rounds {rest / (peer / n):.2f}')"

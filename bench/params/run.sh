#!/bin/bash
# Pitch tracking and resampling of 10 minutes of audio by the real program, against Praat's
# To Pitch and Resample and SoX's rate on the same files, in the same run.
#   bench/params/run.sh build/bin/qor
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A 120 Hz pulse-like tone with a vowel-like spectrum at 16 kHz, and a tone at 48 kHz.
sox -n -r 16000 -c 1 -b 16 "$work/speech16.wav" synth 600 sawtooth 120 lowpass 3000 vol 0.5
sox -n -r 48000 -c 1 -b 16 "$work/tone48.wav" synth 600 sine 1000 vol 0.5
cat "$work"/*.wav > /dev/null
out=$(QOR_BENCH_DIR="$work" "$qor" -platform offscreen "$here/bench.qor" 2>&1)
pitch_ms=$(echo "$out" | sed -n 's/^pitch-ms \([0-9]*\).*/\1/p')
resample_ms=$(echo "$out" | sed -n 's/^resample-ms \([0-9]*\).*/\1/p')
echo "$out" | grep -E '^(pitch|resample)-ms'
cat > "$work/pitch.praat" <<PRAAT
sound = Read from file: "$work/speech16.wav"
stopwatch
pitch = To Pitch: 0.005, 50, 400
writeInfoLine: fixed$ (stopwatch, 3)
PRAAT
cat > "$work/resample.praat" <<PRAAT
sound = Read from file: "$work/tone48.wav"
stopwatch
out = Resample: 16000, 50
writeInfoLine: fixed$ (stopwatch, 3)
PRAAT
praat_pitch=$(praat --run "$work/pitch.praat")
praat_resample=$(praat --run "$work/resample.praat")
start=$(date +%s.%N)
sox "$work/tone48.wav" -r 16000 "$work/sox16.wav"
end=$(date +%s.%N)
sox_resample=$(/usr/bin/python3 -c "print(round($end - $start, 3))")
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg)"
/usr/bin/python3 - <<PY
pitch, resample = $pitch_ms / 1000, $resample_ms / 1000
pp, pr, sr = $praat_pitch, $praat_resample, $sox_resample
print(f"SSIGIN -> F0SIFT -> table, 10 min 16 kHz: {pitch:.3f} s (goal 0.3 s); Praat To Pitch {pp:.3f} s; ratio {pitch / pp:.2f}")
print(f"RESAMPLE 10 min 48 -> 16 kHz: {resample:.3f} s (goal 2 s); Praat Resample {pr:.3f} s ({resample / pr:.2f}); SoX {sr:.3f} s ({resample / sr:.2f})")
PY

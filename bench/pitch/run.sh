#!/bin/bash
# The F0AC and PERIODS atoms over 10 minutes of 16 kHz audio by the real program, against
# Praat's To Pitch (ac) and To PointProcess (periodic, cc) on the same file, in the same run.
#   bench/pitch/run.sh build/bin/qor
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A 120 Hz pulse-like tone with a vowel-like spectrum.
sox -n -r 16000 -c 1 -b 16 "$work/speech16.wav" synth 600 sawtooth 120 lowpass 3000 vol 0.5
out=$(QOR_BENCH_DIR="$work" "$qor" -platform offscreen "$here/bench.qor" 2>&1)
echo "$out" | grep -E '^(f0ac|periods)-ms'
f0ac_ms=$(echo "$out" | sed -n 's/^f0ac-ms \([0-9]*\).*/\1/p')
periods_ms=$(echo "$out" | sed -n 's/^periods-ms \([0-9]*\).*/\1/p')
cat > "$work/pitch.praat" <<PRAAT
sound = Read from file: "$work/speech16.wav"
stopwatch
pitch = To Pitch (ac): 0.01, 75, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, 400
t1 = stopwatch
selectObject: sound, pitch
points = To PointProcess (cc)
t2 = stopwatch
writeInfoLine: fixed$ (t1, 3), " ", fixed$ (t2, 3)
PRAAT
read -r praat_pitch praat_points < <(praat --run "$work/pitch.praat")
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg)"
/usr/bin/python3 - <<PY
f, p = $f0ac_ms / 1000, $periods_ms / 1000
pf, pp = $praat_pitch, $praat_points
print(f"F0AC atom, 10 min 16 kHz, frames on up to 4 threads: {f:.3f} s (goal 0.3 s); Praat To Pitch (ac) {pf:.3f} s; ratio {f / pf:.2f}")
print(f"PERIODS, same file and track: {p:.3f} s; Praat To PointProcess (cc) {pp:.3f} s; ratio {p / pp:.2f} (goal 0.5)")
PY

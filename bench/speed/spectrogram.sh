#!/bin/bash
# The spectrogram chain (bench/speed/spectrogram.qor: SSIGIN, WINDOW, SPECTRUM, AVR, SUM;
# 512-point spectra of Hann-windowed 25-ms frames every 5 ms) over 10 minutes of 16 kHz audio
# against Praat's To Spectrogram with the same frames on the same file, whole processes taking
# turns, RUNS rounds (3 unless set), best of each. QOR's figure is the run of the unit (TSET and
# TGET around RUN), Praat's its own stopwatch around To Spectrogram.
#   bench/speed/spectrogram.sh [path/to/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/../lib/common.sh"
write_test_signal
cat "$work/signal.wav" > /dev/null
export QT_QPA_PLATFORM=offscreen
# A Hanning window of 25 ms every 5 ms; a frequency step of 31.25 Hz asks for 512 points.
cat > "$work/spectrogram.praat" <<PRAAT
sound = Read from file: "$work/signal.wav"
stopwatch
spectrogram = To Spectrogram: 0.025, 8000, 0.005, 31.25, "Hanning (sine-squared)"
elapsed = stopwatch
frames = Get number of frames
bins = object[spectrogram].ny
writeInfoLine: fixed$ (elapsed, 4), " ", frames, " ", bins
PRAAT
qor_s=() praat_s=()
for ((run = 1; run <= runs; run++)); do
  line=$(QOR_BENCH_DIR="$work" "$qor" -platform offscreen "$here/spectrogram.qor" 2>&1 | grep '^spectrogram-ms')
  read -r _ ms _ steps _ check <<< "$line"
  qor_s+=("$(/usr/bin/python3 -c "print($ms / 1000)")")
  read -r t pframes pbins < <(praat --run "$work/spectrogram.praat")
  praat_s+=("$t")
done
best() { /usr/bin/python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg); best of $runs rounds"
/usr/bin/python3 - <<PY
q, p = $(best "${qor_s[@]}"), $(best "${praat_s[@]}")
print(f"spectrogram SPU chain, $steps frames: {q * 1000:.0f} ms (check $check)")
print(f"Praat To Spectrogram, $pframes frames of $pbins bins: {p * 1000:.0f} ms")
print(f"ratio (QOR / Praat): {q / p:.2f} (goal <= 0.15)")
PY

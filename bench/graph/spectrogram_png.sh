#!/bin/bash
# The spectrogram of a 10-minute 16 kHz file fed into a spectrogram graph until DATASETLOADED
# and saved as a PNG picture (bench/graph/spectrogram_png.qor: 25-ms Hann frames every 5 ms,
# 512-point spectra), against Praat's To Spectrogram + Paint + Save as 300-dpi PNG file of the
# same frames of the same file. Whole processes (start-up and the read included), taking turns,
# best of ROUNDS (3); prints the ratio with the machine's load.
#   bench/graph/spectrogram_png.sh [build/bin/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/../lib/common.sh"
write_test_signal
cat "$work/signal.wav" > /dev/null
cat > "$work/spectrogram.praat" <<PRAAT
sound = Read from file: "$work/signal.wav"
spectrogram = To Spectrogram: 0.025, 8000, 0.005, 31.25, "Hanning (sine-squared)"
Select outer viewport: 0, 6, 0, 4
Paint: 0, 0, 0, 0, 100, "yes", 50, 6, 0, "yes"
Save as 300-dpi PNG file: "$work/praat.png"
frames = Get number of frames
writeInfoLine: "frames ", frames
PRAAT
export QT_QPA_PLATFORM=offscreen
ours="QOR_BENCH_WAVE='$work/signal.wav' QOR_BENCH_PNG='$work/qor.png' '$qor' -platform offscreen '$here/spectrogram_png.qor'"
peer="praat --run '$work/spectrogram.praat'"
read -r ours_s peer_s ratio < <(ALTERNATE_OUT="$work/out" /usr/bin/python3 "$here/../lib/alternate.py" \
  "${ROUNDS:-3}" "$ours" "$peer")
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg); best of ${ROUNDS:-3} rounds"
echo "QOR spectrogram graph and PNG, $(grep -a '^frames' "$work/out.ours" | cut -d' ' -f2) frames: $ours_s s"
echo "Praat To Spectrogram, Paint and PNG, $(grep -a '^frames' "$work/out.peer" | cut -d' ' -f2) frames: $peer_s s"
echo "ratio (QOR / Praat): $ratio (goal <= 1.0)"

#!/bin/bash
# A 10-minute 16 kHz file fed in 1,024-sample blocks into a waveform graph until DATASETLOADED
# and its first full view saved as a PNG picture (bench/graph/waveform_view.qor), against
# Praat's Draw of the same file (into its picture, not saved: the peer figure of
# bench/graph/run.sh). Whole processes (start-up and the read included), taking turns, best of
# ROUNDS (3); prints the ratio with the machine's load.
#   bench/graph/waveform_view.sh [build/bin/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/../lib/common.sh"
write_test_signal
cat "$work/signal.wav" > /dev/null
cat > "$work/draw.praat" <<PRAAT
sound = Read from file: "$work/signal.wav"
Select outer viewport: 0, 6, 0, 4
Draw: 0, 0, -1, 1, "yes", "curve"
samples = Get number of samples
writeInfoLine: "samples ", samples
PRAAT
export QT_QPA_PLATFORM=offscreen
ours="QOR_BENCH_WAVE='$work/signal.wav' QOR_BENCH_PNG='$work/qor.png' '$qor' -platform offscreen '$here/waveform_view.qor'"
peer="praat --run '$work/draw.praat'"
read -r ours_s peer_s ratio < <(ALTERNATE_OUT="$work/out" /usr/bin/python3 "$here/../lib/alternate.py" \
  "${ROUNDS:-3}" "$ours" "$peer")
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg); best of ${ROUNDS:-3} rounds"
echo "QOR waveform graph and first view, $(grep -a '^samples' "$work/out.ours" | cut -d' ' -f2) samples: $ours_s s"
echo "Praat Draw, $(grep -a '^samples' "$work/out.peer" | cut -d' ' -f2) samples: $peer_s s"
echo "ratio (QOR / Praat): $ratio (goal <= 1.0)"

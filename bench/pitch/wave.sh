#!/bin/bash
# Pitch of 10 minutes of 16 kHz audio (120 Hz pulses through resonators at 700, 1220 and
# 2600 Hz) as a user writes it: the WAVE item's samples read by v := w and "F0AC" over them
# (bench/pitch/wave.qor), against Praat's To Pitch (ac) with the same settings on the same
# file. Whole processes (start-up and reading the file included), taking turns, best of ROUNDS
# (3); the statements' own time and Praat's stopwatch are shown too.
#   bench/pitch/wave.sh [build/bin/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/../lib/vowel.py" "$work"
cat "$work/vowel16.wav" > /dev/null
cat > "$work/pitch.praat" <<PRAAT
sound = Read from file: "$work/vowel16.wav"
stopwatch
pitch = To Pitch (ac): 0.01, 75, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, 400
writeInfoLine: fixed$ (stopwatch, 4)
PRAAT
export QT_QPA_PLATFORM=offscreen
read -r ours peer ratio < <(ALTERNATE_OUT="$work/out" /usr/bin/python3 "$here/../lib/alternate.py" "${ROUNDS:-3}" \
  "QOR_BENCH_DIR='$work' '$qor' -platform offscreen '$here/wave.qor'" "praat --run '$work/pitch.praat'")
line=$(grep '^pitch-ms' "$work/out.ours")
read -r _ _ read_ms _ track_ms _ <<< "$line"
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg)"
echo "qor: $line"
/usr/bin/python3 -c "
print(f'v := w and F0AC, whole process: {$ours:.3f} s (v := w {$read_ms / 1000:.3f} s, F0AC {$track_ms / 1000:.3f} s)')
print(f'Praat To Pitch (ac), whole process: {$peer:.3f} s (its stopwatch $(cat "$work/out.peer") s)')
print(f'ratio (QOR / Praat): {$ratio:.2f} (goal <= 0.8)')"

#!/bin/bash
# Formant tracks of 10 minutes of 16 kHz audio (120 Hz pulses through resonators at 700, 1220
# and 2600 Hz) by a script's unit SSIGIN -> LPSPECTRUM -> PEAKS -> FORMANTS (50-ms frames
# every 5 ms, order 10, five peaks; bench/formants/chain.qor) against Praat's To Formant
# (burg) every 5 ms with five formants up to 8,000 Hz and a 50-ms window, on the same file.
# Whole processes (start-up and reading the file included), taking turns, best of ROUNDS (3);
# the statements' own time of the unit and Praat's stopwatch are shown too.
#   bench/formants/chain.sh [build/bin/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/../lib/vowel.py" "$work"
cat "$work/vowel16.wav" > /dev/null
cat > "$work/formant.praat" <<PRAAT
sound = Read from file: "$work/vowel16.wav"
stopwatch
formant = To Formant (burg): 0.005, 5, 8000, 0.025, 50
writeInfoLine: fixed$ (stopwatch, 4)
PRAAT
export QT_QPA_PLATFORM=offscreen
read -r ours peer ratio < <(ALTERNATE_OUT="$work/out" /usr/bin/python3 "$here/../lib/alternate.py" "${ROUNDS:-3}" \
  "QOR_BENCH_DIR='$work' '$qor' -platform offscreen '$here/chain.qor'" "praat --run '$work/formant.praat'")
unit=$(sed -n 's/^formant-chain-ms \([0-9]*\).*/\1/p' "$work/out.ours")
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg)"
echo "qor: $(grep '^formant-chain-ms' "$work/out.ours")"
/usr/bin/python3 -c "
print(f'formant chain, whole process: {$ours:.3f} s (the unit alone {$unit / 1000:.3f} s)')
print(f'Praat To Formant (burg), whole process: {$peer:.3f} s (its stopwatch $(cat "$work/out.peer") s)')
print(f'ratio (QOR / Praat): {$ratio:.2f} (goal <= 0.35); the unit against Praat\'s stopwatch: {$unit / 1000 / $(cat "$work/out.peer"):.2f}')"

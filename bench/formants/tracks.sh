#!/bin/bash
# The per-frame formant loop of examples/tracks.qor (pitch by autocorrelation, then LPC
# formants of the 25 ms around every voiced 10 ms frame, each frame taken as
# VSubN(s[*,0], first, count) of the sound read whole) against Praat's To Formant (burg) on
# the same file: 30 s, 60 s, 120 s and 10 minutes of a 16 kHz voice-like signal made by SoX.
# Whole processes (start-up and the read included), taking turns, best of ROUNDS (3); then the
# seconds per minute of sound, which stay level when the loop is linear.
#   bench/formants/tracks.sh [build/bin/qor]
# DURATIONS (seconds, "30 60 120 600") and LIMIT (seconds one QOR run may take, 1200) can be set.
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
example=$(cd "$here/../../examples" && pwd)/tracks.qor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
cat > "$work/formant.praat" <<'PRAAT'
form Formants
  sentence file
endform
sound = Read from file: file$
formant = To Formant (burg): 0, 5, 5500, 0.025, 50
frames = Get number of frames
writeInfoLine: frames
PRAAT
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg); best of ${ROUNDS:-3} rounds"
printf '%8s %10s %10s %8s %14s\n' sound QOR/s Praat/s ratio 'QOR s/minute'
for seconds in ${DURATIONS:-30 60 120 600}; do
  wav="$work/voice$seconds.wav"
  # A 120 Hz glottal-like pulse train with a slow vibrato, shaped by three resonances.
  sox -n -r 16000 -c 1 -b 16 "$wav" synth "$seconds" sawtooth 110-130 \
    sinc -n 255 60-3500 vol 0.5 2> /dev/null
  cat "$wav" > /dev/null
  ours="timeout ${LIMIT:-1200} '$qor' -platform offscreen '$example' '$wav' '$work/tracks.csv'"
  peer="praat --run '$work/formant.praat' '$wav'"
  if read -r ours_s peer_s ratio < <(/usr/bin/python3 "$here/../lib/alternate.py" "${ROUNDS:-3}" "$ours" "$peer"); then
    per_minute=$(/usr/bin/python3 -c "print(f'{$ours_s * 60 / $seconds:.3f}')")
    printf '%7ss %10s %10s %8s %14s\n' "$seconds" "$ours_s" "$peer_s" "$ratio" "$per_minute"
  else
    printf '%7ss %10s\n' "$seconds" "over ${LIMIT:-1200} s or failed"
  fi
done

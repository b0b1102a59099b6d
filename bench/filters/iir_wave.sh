#!/bin/bash
# A low-pass of 10 minutes of 16 kHz audio written back as a 16-bit Wave file, as a user
# writes it: v := w, "IIR1" (fifth-order Butterworth to 1,000 Hz) by EVAL and o := y into a
# new file (bench/filters/iir_wave.qor), against Praat's Filter (pass Hann band) to 1,000 Hz
# and Save as WAV file on the same file. Whole processes (start-up and reading the file
# included), taking turns, best of ROUNDS (3); the statements' own time and Praat's stopwatch
# are shown too. Both outputs are checked: their RMS below and above 2,000 Hz.
#   bench/filters/iir_wave.sh [build/bin/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/../lib/vowel.py" "$work"
cat "$work/vowel16.wav" > /dev/null
cat > "$work/lowpass.praat" <<PRAAT
sound = Read from file: "$work/vowel16.wav"
stopwatch
filtered = Filter (pass Hann band): 0, 1000, 100
Save as WAV file: "$work/praat.wav"
writeInfoLine: fixed$ (stopwatch, 4)
PRAAT
export QT_QPA_PLATFORM=offscreen
read -r ours peer ratio < <(ALTERNATE_OUT="$work/out" /usr/bin/python3 "$here/../lib/alternate.py" "${ROUNDS:-3}" \
  "QOR_BENCH_DIR='$work' '$qor' -platform offscreen '$here/iir_wave.qor'" "praat --run '$work/lowpass.praat'")
line=$(grep '^iir-ms' "$work/out.ours")
read -r _ _ read_ms _ filter_ms _ write_ms _ <<< "$line"
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg)"
echo "qor: $line"
/usr/bin/python3 - "$work" <<'PY'
import sys, wave
import numpy as np
for name in ("lowpass.wav", "praat.wav"):
    with wave.open(sys.argv[1] + "/" + name) as w:
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2") / 32768.0
    s = np.abs(np.fft.rfft(x))
    f = np.fft.rfftfreq(len(x), 1 / 16000)
    print(f"{name}: {len(x)} samples; level below 1 kHz {20 * np.log10(np.sqrt(np.sum(s[f < 1000] ** 2))):.1f} dB,"
          f" above 2 kHz {20 * np.log10(np.sqrt(np.sum(s[f > 2000] ** 2))):.1f} dB")
PY
/usr/bin/python3 -c "
print(f'v := w, IIR1, o := y, whole process: {$ours:.3f} s (v := w {$read_ms / 1000:.3f} s, IIR1 {$filter_ms / 1000:.3f} s, write {$write_ms / 1000:.3f} s)')
print(f'Praat Filter (pass Hann band) + Save as WAV file, whole process: {$peer:.3f} s (its stopwatch $(cat "$work/out.peer") s)')
print(f'ratio (QOR / Praat): {$ratio:.2f} (goal <= 0.5)')"

#!/bin/bash
# Whole-file RMS as users write it: `v := w` of a 10-minute 16 kHz file and
# `EVAL Sqrt(Sum(v ?* v) / Rows(v))` (bench/wavevalue/rms.qor), against Praat's
# Read from file + Get root-mean-square on the same file. Whole processes (start-up and the
# read included), taking turns, best of ROUNDS (3); then the peak resident size of each
# (/usr/bin/time -f %M) against the bytes the samples take as doubles, also with the
# assignment made twice.
#   bench/wavevalue/rms.sh [build/bin/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/../lib/common.sh"
write_test_signal
cat "$work/signal.wav" > /dev/null
cat > "$work/rms.praat" <<PRAAT
sound = Read from file: "$work/signal.wav"
rms = Get root-mean-square: 0, 0
writeInfoLine: fixed$ (rms, 12)
PRAAT
export QT_QPA_PLATFORM=offscreen
ours="QOR_BENCH_WAVE='$work/signal.wav' '$qor' -platform offscreen '$here/rms.qor'"
peer="praat --run '$work/rms.praat'"
read -r ours_s peer_s ratio < <(ALTERNATE_OUT="$work/out" /usr/bin/python3 "$here/../lib/alternate.py" \
  "${ROUNDS:-3}" "$ours" "$peer")
peak_kb() { /usr/bin/time -f '%M' -o "$work/peak" sh -c "$1" > /dev/null 2>&1; tail -n 1 "$work/peak"; }
# The start-up's own share: the same process on a two-frame file.
/usr/bin/python3 - "$work" <<'PY'
import sys, wave
with wave.open(sys.argv[1] + "/tiny.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(16000); w.writeframes(b"\0\0\1\0")
PY
ours_kb=$(peak_kb "$ours")
peer_kb=$(peak_kb "$peer")
again_kb=$(peak_kb "QOR_BENCH_AGAIN=1 $ours")
tiny_kb=$(peak_kb "QOR_BENCH_WAVE='$work/tiny.wav' '$qor' -platform offscreen '$here/rms.qor'")
numpy_rms=$(/usr/bin/python3 -c "
import wave, numpy as np
w = wave.open('$work/signal.wav')
x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2') / 32768.0
print('%.12f' % np.sqrt(np.mean(x * x)))")
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg); best of ${ROUNDS:-3} rounds"
echo "qor: $(grep '^rms' "$work/out.ours")"
/usr/bin/python3 -c "
samples = 9600000 * 8 / 1024
print(f'QOR v := w + EVAL Sqrt(Sum(v ?* v) / Rows(v)), whole process: {$ours_s:.3f} s')
print(f'Praat Read from file + Get root-mean-square, whole process: {$peer_s:.3f} s')
print(f'ratio (QOR / Praat): {$ratio:.2f} (goal <= 0.5)')
print(f'peak memory: QOR {$ours_kb / 1024:.0f} MB (start-up alone {$tiny_kb / 1024:.0f} MB), Praat {$peer_kb / 1024:.0f} MB')
print(f'QOR peak beyond start-up over the samples\' bytes ({samples / 1024:.0f} MB): {($ours_kb - $tiny_kb) / samples:.2f} (goal <= 1.2)')
print(f'the same with v := w twice: {($again_kb - $tiny_kb) / samples:.2f}')
print(f'RMS: QOR (above), Praat $(cat "$work/out.peer"), numpy $numpy_rms')"

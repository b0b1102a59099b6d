#!/bin/bash
# The FFT built-in over a 1,024 x 100,000 matrix (bench/speed/fft.qor: one EVAL, column by
# column) against numpy.fft.rfft over the same frames (bench/speed/fft_peer.py, Debian's
# python3), whole processes taking turns, RUNS rounds (3 unless set); each process reports the
# best of its three transforms, and every figure is the best of its rounds.
#   bench/speed/fft.sh [path/to/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-3}
export QT_QPA_PLATFORM=offscreen
qor_ms=() numpy_ms=()
for ((run = 1; run <= runs; run++)); do
  line=$("$qor" -platform offscreen "$here/fft.qor" 2>&1 | grep '^fft-ms')
  read -r _ ms _ rows _ cols _ qcheck <<< "$line"
  qor_ms+=("$ms")
  read -r ms ncheck < <(/usr/bin/python3 "$here/fft_peer.py")
  numpy_ms+=("$ms")
done
best() { /usr/bin/python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg); best of $runs rounds"
/usr/bin/python3 - <<PY
q, n = $(best "${qor_ms[@]}"), $(best "${numpy_ms[@]}")
print(f"FFT built-in, 1024 x 100000 ($rows x $cols result): {q:.0f} ms")
print(f"numpy.fft.rfft, same frames:                      {n:.0f} ms")
print(f"ratio (QOR / numpy): {q / n:.2f} (goal <= 1.0)")
print(f"check (sum of squares): QOR $qcheck, numpy $ncheck")
PY

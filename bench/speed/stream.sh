#!/bin/bash
# A 10-minute 48 kHz stereo 16-bit WAVE file streamed through ASIGIN in frames of 65,536 into
# SUM and AVR (bench/speed/stream.qor) against SoX converting the same file to doubles
# (`sox f.wav -t f64 /dev/null`), whole processes taking turns, RUNS rounds (3 unless set),
# best of each. The file is made by SoX and read once before timing, so both read it from the
# page cache. QOR's figures are the run of the unit (TSET and TGET around RUN) and its whole
# process, start-up included; SoX's is its whole process.
#   bench/speed/stream.sh [path/to/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wav="$work/stereo48k.wav"
sox -D -n -r 48000 -c 2 -b 16 "$wav" synth 600 sine 440 sine 660 vol 0.5
cat "$wav" > /dev/null
export QT_QPA_PLATFORM=offscreen
now() { date +%s.%N; }
sox_s=() qor_s=() qor_whole=()
for ((run = 1; run <= runs; run++)); do
  start=$(now)
  sox "$wav" -t f64 /dev/null
  end=$(now)
  sox_s+=("$(/usr/bin/python3 -c "print($end - $start)")")
  start=$(now)
  line=$(QOR_BENCH_WAVE="$wav" "$qor" -platform offscreen "$here/stream.qor" 2>&1 | grep '^stream-ms')
  end=$(now)
  qor_whole+=("$(/usr/bin/python3 -c "print($end - $start)")")
  read -r _ ms _ steps _ check <<< "$line"
  qor_s+=("$(/usr/bin/python3 -c "print($ms / 1000)")")
done
sums=$(/usr/bin/python3 - "$wav" <<'PY'
import sys, wave
import numpy as np
w = wave.open(sys.argv[1])
x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, 2) / 32768.0
print("%.6f %.6f" % (x[:, 0].sum(), x[:, 1].sum()))
PY
)
best() { /usr/bin/python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg); best of $runs rounds"
/usr/bin/python3 - <<PY
q, w, s = $(best "${qor_s[@]}"), $(best "${qor_whole[@]}"), $(best "${sox_s[@]}")
print(f"ASIGIN (65536 frames) into SUM and AVR, 10 min at 48 kHz stereo, $steps steps: {q * 1000:.0f} ms"
      f" (whole process {w * 1000:.0f} ms)")
print(f"sox f.wav -t f64 /dev/null (whole process): {s * 1000:.0f} ms")
print(f"ratio (QOR / SoX): {q / s:.2f} (goal <= 1.0); whole processes {w / s:.2f}")
print(f"last frame's sums (QOR): $check; whole file (numpy): $sums")
PY

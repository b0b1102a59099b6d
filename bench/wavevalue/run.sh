#!/bin/bash
# A 10-minute 16 kHz WAVE item read into a VALUE item (v := w), and the RMS of the file by
# that read and one EVAL, against two peers on the same file in the same run:
#  - SoX converting the file to doubles (`sox f.wav -t f64 /dev/null`), a whole process;
#  - Praat reading the file and computing `Get root-mean-square` (its own stopwatch).
# QOR and the peers take turns, RUNS rounds (5 unless set); every figure is the best of its
# rounds. QOR's figures are the statements' own time (TSET/TGET in bench/wavevalue/read.qor,
# the best of three in each process); its whole process, start-up included, is shown too.
# The file is read once before timing, so that everyone reads it from the page cache.
#   bench/wavevalue/run.sh [path/to/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/../lib/common.sh"
write_test_signal
cat "$work/signal.wav" > /dev/null
export QT_QPA_PLATFORM=offscreen
# Praat's stopwatch gives the seconds since the previous one.
cat > "$work/rms.praat" <<PRAAT
stopwatch
sound = Read from file: "$work/signal.wav"
read = stopwatch
rms = Get root-mean-square: 0, 0
get = stopwatch
writeInfoLine: fixed$ (read, 4), " ", fixed$ (get, 4), " ", fixed$ (rms, 12)
PRAAT

best() { /usr/bin/python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
now() { date +%s.%N; }
sox_s=() qor_read=() qor_rms=() qor_whole=() praat_read=() praat_get=() praat_all=()
for ((run = 1; run <= runs; run++)); do
  start=$(now)
  sox "$work/signal.wav" -t f64 /dev/null
  end=$(now)
  sox_s+=("$(/usr/bin/python3 -c "print($end - $start)")")

  start=$(now)
  out=$(QOR_BENCH_WAVE="$work/signal.wav" "$qor" -platform offscreen "$here/read.qor" 2>&1)
  end=$(now)
  qor_whole+=("$(/usr/bin/python3 -c "print($end - $start)")")
  line=$(echo "$out" | grep '^read-ms')
  read -r _ read_ms _ rms_ms _ qor_value _ rows _ type <<< "$line"
  qor_read+=("$(/usr/bin/python3 -c "print($read_ms / 1000)")")
  qor_rms+=("$(/usr/bin/python3 -c "print($rms_ms / 1000)")")

  read -r p_read p_get praat_value < <(praat --run "$work/rms.praat")
  praat_read+=("$p_read") praat_get+=("$p_get")
  praat_all+=("$(/usr/bin/python3 -c "print($p_read + $p_get)")")
done
# The floor that holding the samples as doubles sets: a fresh 9.6 million doubles written once
# (numpy's first touch of 77 MB), in the same run.
touch_s=$(/usr/bin/python3 -c "
import time, numpy as np
best = 1e9
for _ in range($runs):
    t = time.perf_counter(); a = np.empty(9600000); a.fill(1.0); best = min(best, time.perf_counter() - t); del a
print(best)")
# Memory a sample costs: the peak resident size of one read of the whole file against one of
# two frames, over the samples read.
peak_kb() {
  QOR_BENCH_WAVE="$work/signal.wav" QOR_BENCH_REPEAT=1 QOR_BENCH_FRAMES=$1 /usr/bin/time -f '%M' \
    "$qor" -platform offscreen "$here/read.qor" 2>&1 > /dev/null | tail -n 1
}
whole_kb=$(peak_kb 9600000)
tiny_kb=$(peak_kb 2)
numpy_value=$(/usr/bin/python3 -c "
import wave, numpy as np
w = wave.open('$work/signal.wav')
x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2') / 32768.0
print('%.12f' % np.sqrt(np.mean(x * x)))")
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg); best of $runs rounds"
/usr/bin/python3 - <<PY
sox, read, rms, whole = $(best "${sox_s[@]}"), $(best "${qor_read[@]}"), $(best "${qor_rms[@]}"), $(best "${qor_whole[@]}")
p_read, p_get, p_all = $(best "${praat_read[@]}"), $(best "${praat_get[@]}"), $(best "${praat_all[@]}")
print(f"v := w, 10 min at 16 kHz ($rows rows, $type): {read * 1000:.0f} ms; SoX to doubles (whole process) {sox * 1000:.0f} ms")
print(f"ratio (v := w / SoX): {read / sox:.2f} (goal <= 1); writing 77 MB of fresh memory once (numpy) takes {$touch_s * 1000:.0f} ms")
print(f"RMS by v := w and one EVAL: {rms * 1000:.0f} ms; Praat Read from file + Get root-mean-square {p_all * 1000:.0f} ms"
      f" (best read {p_read * 1000:.0f} ms, best Get root-mean-square {p_get * 1000:.0f} ms)")
print(f"ratio (QOR / Praat): {rms / p_all:.2f} (goal < 0.5); against Get root-mean-square alone {rms / p_get:.2f}")
print(f"memory: {($whole_kb - $tiny_kb) * 1024 / 9600000:.1f} bytes a sample (peak resident size of a process that reads the file, less one that reads two frames)")
print(f"QOR whole process (start-up, three reads and three RMS): {whole * 1000:.0f} ms")
print(f"RMS: QOR $qor_value, Praat $praat_value, numpy $numpy_value")
PY

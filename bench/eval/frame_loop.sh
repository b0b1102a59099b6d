#!/bin/bash
# Formant tracks of 10 minutes of 16 kHz audio (120 Hz pulses through resonators at 700, 1220
# and 2600 Hz) by a per-frame script loop (bench/eval/frame_loop.qor: 25-ms frames every
# 6.25 ms, each frame read, "LPC", "pztf", the candidates appended to a table, "FORMANTS" at
# the end) against Praat's To Formant (burg) with the same frames on the same file. Whole
# processes (start-up and reading the file included), taking turns, best of ROUNDS (3), the
# frames read as slices of a VALUE item; then, one run each, the loop's time with the frames
# read in the other ways, the loop without the frame's statements, and the same expressions
# evaluated without a shell (qor_bench BM_FrameLoopExpressions_10min16k): the shell's own
# cost a frame is the loop's time less the expressions' time.
#   bench/eval/frame_loop.sh [build/bin/qor [build/bin/qor_bench]]
set -euo pipefail
qor=${1:-build/bin/qor}
bench=${2:-$(dirname "$qor")/qor_bench}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/../lib/common.sh"
/usr/bin/python3 "$here/../lib/vowel.py" "$work"
cat "$work/vowel16.wav" > /dev/null
cat > "$work/formant.praat" <<PRAAT
sound = Read from file: "$work/vowel16.wav"
stopwatch
formant = To Formant (burg): 0.00625, 5, 5500, 0.025, 50
writeInfoLine: fixed$ (stopwatch, 4)
PRAAT
export QT_QPA_PLATFORM=offscreen
run_loop() { # read work -> the loop's line
  QOR_BENCH_READ=$1 QOR_BENCH_WORK=$2 QOR_BENCH_DIR="$work" "$qor" -platform offscreen "$here/frame_loop.qor" 2>&1 |
    grep '^frame-loop-ms' || { echo "the loop failed ($1)" >&2; exit 1; }
}
read -r ours peer ratio < <(ALTERNATE_OUT="$work/out" /usr/bin/python3 "$here/../lib/alternate.py" "${ROUNDS:-3}" \
  "QOR_BENCH_DIR='$work' '$qor' -platform offscreen '$here/frame_loop.qor'" "praat --run '$work/formant.praat'")
line=$(grep '^frame-loop-ms' "$work/out.ours")
read -r _ loop_ms _ formants_ms _ frames _ <<< "$line"
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg)"
echo "qor (slices): $line"
others=""
for read in expression signal query; do
  l=$(run_loop "$read" all)
  echo "qor ($read): $l"
  others+="$read $(echo "$l" | cut -d' ' -f2) "
done
empty=$(run_loop slice none | cut -d' ' -f2)
expressions=$(bench_best 'BM_FrameLoopExpressions_10min16k' 3)
/usr/bin/python3 - <<PY
ours, peer, ratio, loop, frames = $ours, $peer, $ratio, $loop_ms / 1000, $frames
expr, empty = $expressions, $empty / 1000
others = "$others".split()
print(f"frame loop, whole process: {ours:.3f} s (the loop {loop:.3f} s, FORMANTS {$formants_ms / 1000:.3f} s)")
print(f"Praat To Formant (burg), whole process: {peer:.3f} s (its stopwatch $(cat "$work/out.peer") s)")
print(f"ratio (QOR / Praat): {ratio:.2f} (goal <= 1.0)")
print(f"a frame: {loop / frames * 1e6:.1f} us in the loop, {expr / frames * 1e6:.1f} us of expressions without a shell;"
      f" the shell's own cost {(loop - expr) / frames * 1e6:.1f} us (goal <= 10); the empty loop {empty / frames * 1e6:.1f} us")
for name, ms in zip(others[::2], others[1::2]):
    print(f"frames read as {name}: the loop {float(ms) / 1000:.3f} s, {float(ms) / 1000 / frames * 1e6:.1f} us a frame")
PY

#!/bin/bash
# KLATTSYN's engine against Praat's KlattGrid in the same run: 60 s of a steady vowel (F0
# 100 Hz, F1-F3 700, 1220, 2600 Hz) at 44.1 kHz.
#   bench/synth/run.sh build-bench/bin/qor_bench
set -euo pipefail
# One thread for the numeric library: its idle workers would otherwise compete for the CPU.
export OPENBLAS_NUM_THREADS=1
bench=${1:-build-bench/bin/qor_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ours=$("$bench" --benchmark_filter='BM_KlattVowel_60s44k' --benchmark_format=json 2>/dev/null |
  /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"]; print(min(x["real_time"] for x in b if x.get("run_type") == "iteration") / 1000.0)')
cat > "$work/klatt.praat" <<'PRAAT'
kg = Create KlattGrid: "vowel", 0, 60, 6, 1, 1, 6, 1, 1, 1
Add pitch point: 0, 100
Add voicing amplitude point: 0, 90
Add oral formant frequency point: 1, 0, 700
Add oral formant bandwidth point: 1, 0, 80
Add oral formant frequency point: 2, 0, 1220
Add oral formant bandwidth point: 2, 0, 90
Add oral formant frequency point: 3, 0, 2600
Add oral formant bandwidth point: 3, 0, 150
t0 = stopwatch
s = To Sound
t = stopwatch
writeInfoLine: t
PRAAT
peer=$(praat --run "$work/klatt.praat" 2>/dev/null | tail -1)
/usr/bin/python3 - "$ours" "$peer" <<'PY'
import sys
ours, peer = float(sys.argv[1]), float(sys.argv[2])
print("KLATTSYN engine, 60 s at 44.1 kHz: %.3f s (real-time factor %.0f)" % (ours, 60 / ours))
print("Praat KlattGrid To Sound, same vowel: %.3f s" % peer)
print("speed-up: %.1fx (goal: at least 4x)" % (peer / ours))
PY

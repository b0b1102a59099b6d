#!/bin/bash
# EVAL Sqrt(x?*x + y?*y) over two VALUE items of 1e7 doubles (bench/speed/hypot.qor) against a
# plain C++ loop over the same vectors (bench/speed/hypot_loop.cpp, built here with -O2 as our
# build is), whole processes taking turns, RUNS rounds (3 unless set), best of each. Prints
# the times of ten evaluations, the bandwidth (two vectors read, one written: 240 MB an
# evaluation) and QOR's share of the loop's bandwidth, into fresh memory as QOR writes.
#   bench/speed/hypot.sh [path/to/qor]
set -euo pipefail
qor=${1:-build/bin/qor}
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
g++ -std=c++20 -O2 -o "$work/loop" "$here/hypot_loop.cpp"
qor_ms=() fresh_ms=() warm_ms=()
for ((run = 1; run <= runs; run++)); do
  line=$("$qor" -platform offscreen "$here/hypot.qor" 2>&1 | grep '^hypot-ms10')
  read -r _ ms _ rows _ qsum <<< "$line"
  qor_ms+=("$ms")
  read -r fresh warm lsum _ < <("$work/loop")
  fresh_ms+=("$fresh") warm_ms+=("$warm")
done
best() { /usr/bin/python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
echo "machine: $(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg); best of $runs rounds"
/usr/bin/python3 - <<PY
q, f, w = $(best "${qor_ms[@]}") / 10, $(best "${fresh_ms[@]}") / 10, $(best "${warm_ms[@]}") / 10
mb = 3 * 8 * 1e7 / 1e6
print(f"EVAL Sqrt(x?*x + y?*y), $rows rows: {q:.1f} ms, {mb / q:.1f} GB/s")
print(f"plain loop into fresh memory:  {f:.1f} ms, {mb / f:.1f} GB/s")
print(f"plain loop into warm memory:   {w:.1f} ms, {mb / w:.1f} GB/s")
print(f"QOR's share of the loop's bandwidth: {f / q:.0%} (fresh memory; goal >= 70 %), {w / q:.0%} of the warm loop")
print(f"sums: QOR $qsum, loop $lsum")
PY

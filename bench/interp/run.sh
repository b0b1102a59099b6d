#!/usr/bin/env bash
# Times the interpreter benchmarks. Each script of bench/interp is run by the real program
# without a display; a script with a Praat script of the same name beside it (name.praat,
# run as `praat --run name.praat`) is timed in the same run, the two alternating, and the
# pair's ratio qor/Praat printed. Every time is the best of RUNS runs (3 unless set), the
# program and Praat taking turns, as wall-clock time of the whole process, start-up included.
#   bench/interp/run.sh [path/to/qor] [name ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
qor=${1:-$here/../../build/bin/qor}
shift || true
runs=${RUNS:-3}
praat=${PRAAT:-praat}
export QT_QPA_PLATFORM=offscreen

# Runs one command once: its wall-clock time in milliseconds in ms, its last printed line
# with its status in line.
ms=0
line=
time_once() {
  local start end status out
  start=$(date +%s%N)
  status=0
  out=$("$@" 2> /dev/null) || status=$?
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  # The script's last line shows that it ran to its end.
  line="$(printf '%s\n' "$out" | tail -n 1) (status $status)"
}
seconds() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for script in "$here"/*.qor; do names+=("$(basename "$script" .qor)"); done
fi
printf '%-12s %9s %9s %7s  %s\n' script qor/s praat/s ratio 'last lines'
for name in "${names[@]}"; do
  qor_ms=
  praat_ms=
  for ((run = 1; run <= runs; run++)); do
    time_once "$qor" -platform offscreen "$here/$name.qor"
    if [[ -z $qor_ms || $ms -lt $qor_ms ]]; then qor_ms=$ms; fi
    qor_line=$line
    if [[ -f $here/$name.praat ]]; then
      time_once "$praat" --run "$here/$name.praat"
      if [[ -z $praat_ms || $ms -lt $praat_ms ]]; then praat_ms=$ms; fi
      praat_line=$line
    fi
  done
  if [[ -n $praat_ms ]]; then
    ratio=$(awk -v q="$qor_ms" -v p="$praat_ms" 'BEGIN { printf "%.2f", (p > 0 ? q / p : 0) }')
    printf '%-12s %9s %9s %7s  %s | %s\n' "$name" "$(seconds "$qor_ms")" "$(seconds "$praat_ms")" \
      "$ratio" "$qor_line" "$praat_line"
  else
    printf '%-12s %9s %9s %7s  %s\n' "$name" "$(seconds "$qor_ms")" - - "$qor_line"
  fi
done

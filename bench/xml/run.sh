#!/usr/bin/env bash
# Times the XML document benchmarks: each script of bench/xml is run by the real program
# without a display, three times; the wall-clock times are printed.
#   bench/xml/run.sh [path/to/qor]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
qor=${1:-$here/../../build/bin/qor}
export QT_QPA_PLATFORM=offscreen
for script in "$here"/*.qor; do
  for run in 1 2 3; do
    start=$(date +%s%N)
    status=0
    out=$("$qor" -platform offscreen "$script" 2> /dev/null) || status=$?
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    # The script's last log line shows that it ran to its end.
    printf '%s run %d: %d.%03d s (status %d: %s)\n' "$(basename "$script")" "$run" \
      $((ms / 1000)) $((ms % 1000)) "$status" "$(printf '%s\n' "$out" | tail -n 1)"
  done
done
# The peer, in the same run.
for run in 1 2 3; do
  python3 "$here/peer_etree.py"
done

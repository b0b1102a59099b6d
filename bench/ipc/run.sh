#!/bin/bash
# IP item throughput: frames of 1,024 doubles between two QOR shells over loopback TCP
# (bench/ipc/throughput.qor) against the raw-socket baseline of qor_bench, in the same run.
# The program's start-up is measured with 1 frame and taken off.
#   bench/ipc/run.sh build/bin/qor build/bin/qor_bench [frames]
set -euo pipefail
qor=${1:-build/bin/qor}
bench=${2:-build/bin/qor_bench}
frames=${3:-20000}
here=$(cd "$(dirname "$0")" && pwd)
port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
run() {
  local start end
  start=$(date +%s.%N)
  QT_QPA_PLATFORM=offscreen "$qor" -platform offscreen "$here/throughput.qor" "$(port)" "$1" > /tmp/qor-ipc-bench.log 2>&1
  end=$(date +%s.%N)
  grep -q "received $1 frames" /tmp/qor-ipc-bench.log || { echo "the QOR run failed"; cat /tmp/qor-ipc-bench.log; exit 1; }
  echo "$end - $start" | bc -l
}
base=$(run 1)
full=$(run "$frames")
raw=$("$bench" --benchmark_filter='BM_RawSocketFrames1024' --benchmark_format=json 2>/dev/null |
  /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b["items_per_second"])')
/usr/bin/python3 -c "
frames, full, base, raw = $frames, $full, $base, $raw
ours = (frames - 1) / (full - base)
size = 20 + 8 * 1024
print('QOR shells:  %.0f frames/s, %.1f MB/s' % (ours, ours * size / 1e6))
print('raw sockets: %.0f frames/s, %.1f MB/s' % (raw, raw * size / 1e6))
print('ratio (QOR / raw): %.1f %%' % (100 * ours / raw))"

#!/bin/sh
# Reading and converting a 1 GB 16-bit WAVE file to double: QOR's file stream against sox on
# the same file in the same run (the file is made by sox and read once before timing, so both
# read from the page cache).
# Usage: bench/sound-read.sh BUILD_DIR [SCRATCH_DIR]
set -e
build=${1:-build}
dir=${2:-${TMPDIR:-/tmp}}
wav="$dir/qor-bench-1g.wav"
# 48000 Hz, 2 channels, 16 bit: 5592 s are 1.07e9 bytes.
[ -f "$wav" ] || sox -n -r 48000 -c 2 -b 16 "$wav" synth 5592 sine 440 sine 660 vol 0.5
cat "$wav" > /dev/null
bytes=$(stat -c %s "$wav")
start=$(date +%s.%N)
sox "$wav" -t f64 /dev/null
end=$(date +%s.%N)
echo "sox: $(python3 -c "print(round($bytes / ($end - $start) / 1e6))") MB/s"
start=$(date +%s.%N)
cat "$wav" > /dev/null
end=$(date +%s.%N)
echo "page cache (cat): $(python3 -c "print(round($bytes / ($end - $start) / 1e6))") MB/s"
QOR_BENCH_WAVE="$wav" "$build/bin/qor_bench" --benchmark_filter=ReadWave16 --benchmark_repetitions=3

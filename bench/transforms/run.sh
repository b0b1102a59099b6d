#!/bin/bash
# The FFT built-in against numpy.fft.rfft on the same 1e5 frames of 1,024 points, in the same
# run: the built-in's time from qor_bench, numpy's from Debian's python3 on identical data
# (10 chunks of 10,000 frames each, as the built-in gets them). Prints both and the ratio.
#   bench/transforms/run.sh build/bin/qor_bench
set -euo pipefail
bench=${1:-build/bin/qor_bench}
# Both sides report their best of five runs.
ours=$("$bench" --benchmark_filter='BM_FFTBuiltin_1e5Frames' --benchmark_repetitions=5 --benchmark_min_time=0.1 \
  --benchmark_format=json 2>/dev/null |
  /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"]; print(min(x["real_time"] for x in b if x.get("run_type") == "iteration") / 1000.0)')
numpy=$(/usr/bin/python3 - <<'PY'
import time
import numpy as np
i = np.arange(1024, dtype=float)[:, None]
j = np.arange(10000, dtype=float)[None, :]
x = np.sin(0.001 * (i + 1024 * j)) + 0.5 * np.cos(0.37 * i)
# numpy at its best: every frame contiguous in memory.
x = np.ascontiguousarray(x.T)
best = float("inf")
for _ in range(5):
    t = time.perf_counter()
    for chunk in range(10):
        y = np.fft.rfft(x, axis=1)
    best = min(best, time.perf_counter() - t)
print(best)
PY
)
/usr/bin/python3 -c "
ours, numpy = $ours, $numpy
print('FFT built-in, 1e5 frames of 1024 points: %.3f s' % ours)
print('numpy.fft.rfft, same data:               %.3f s' % numpy)
print('ratio (ours / numpy): %.2f' % (ours / numpy))"

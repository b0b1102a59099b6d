# Helpers of the benchmark scripts that time our code and a peer in the same run.
# Source it; it uses $bench (the qor_bench program) and $work (a scratch folder).

# The best real time in seconds of the Google benchmarks matching $1, over $2 repetitions (5).
bench_best() {
  "$bench" --benchmark_filter="$1" --benchmark_repetitions="${2:-5}" --benchmark_format=json 2>/dev/null |
    /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"]; print(min(x["real_time"] for x in b if x.get("run_type") == "iteration") / 1000.0)'
}

# Writes $work/signal.wav: 10 minutes of 16 kHz audio, two tones and a glide, 16-bit.
write_test_signal() {
  /usr/bin/python3 - "$work" <<'PY'
import sys, wave
import numpy as np
rate, seconds = 16000, 600
t = np.arange(rate * seconds) / rate
x = 0.3 * np.sin(2 * np.pi * 440 * t) + 0.2 * np.sin(2 * np.pi * 1234.5 * t) + 0.1 * np.sin(2 * np.pi * (100 + 5 * t) * t)
with wave.open(sys.argv[1] + "/signal.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes((x * 32767).astype("<i2").tobytes())
PY
}

# The best of three runs of the Praat script $1, which prints its own elapsed seconds.
praat_best() {
  local best=inf t
  for _ in 1 2 3; do
    t=$(praat --run "$1")
    best=$(/usr/bin/python3 -c "print(min(float('$best'), $t))")
  done
  echo "$best"
}

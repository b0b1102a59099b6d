#!/bin/bash
# The short-time spectrum atoms, in the same run:
#  - PVANA over 10 minutes of 16 kHz audio, 2 ms hop, 1,024-point transforms (qor_bench, units
#    run inline over a FLOAT WAVE item) against Praat's To Spectrogram on the same signal with
#    the same frame count (Gaussian window of 0.016 s effective length, 2 ms step, 15.625 Hz
#    bins: 1,024 points; 299,985 frames against PVANA's 300,031);
#  - FFANA -> FFSYN and MULACGA -> MULACGS per block against a plain FFTW r2c/c2r loop over
#    the same 2,000 blocks of 512 samples, best of five interleaved repetitions in one process
#    (FFANA -> FFSYN also on the unit's own thread, to show what the thread's hand-offs cost).
#   bench/filters/run.sh build/bin/qor_bench
set -euo pipefail
bench=${1:-build/bin/qor_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../lib/common.sh"
pvana=$(bench_best 'BM_PvanaUnit_10min16k/' 1)
pvfreq=$(bench_best 'BM_PvanaFrequenciesUnit_10min16k/' 1)
# The per-block chains and their peer in one process, their repetitions interleaved: they then
# share the transforms' plans (FFTW measures its plans once per process, and on a loaded
# machine separate processes can end up with different plans) and the same spells of load.
read -r ffsyn mulac plain < <("$bench" \
  --benchmark_filter='BM_FfanaFfsynUnit$|BM_MulacGaGsUnit$|BM_PlainFftwBlocks$' \
  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_format=json 2>/dev/null |
  /usr/bin/python3 -c '
import json, sys
runs = [x for x in json.load(sys.stdin)["benchmarks"] if x.get("run_type") == "iteration"]
best = lambda name: min(x["real_time"] for x in runs if x["run_name"] == name) / 1000.0
print(best("BM_FfanaFfsynUnit"), best("BM_MulacGaGsUnit"), best("BM_PlainFftwBlocks"))')
ffthread=$(bench_best 'BM_FfanaFfsynOnItsThread/' 1)
write_test_signal
cat > "$work/spectrogram.praat" <<PRAAT
sound = Read from file: "$work/signal.wav"
stopwatch
spectrogram = To Spectrogram: 0.016, 8000, 0.002, 15.625, "Gaussian"
elapsed = stopwatch
writeInfoLine: fixed$ (elapsed, 4)
PRAAT
praat_best=$(praat_best "$work/spectrogram.praat")
/usr/bin/python3 -c "
p, q, pr, f, ft, m, n = $pvana, $pvfreq, $praat_best, $ffsyn, $ffthread, $mulac, $plain
print('PVANA, 10 min at 16 kHz, 1,024 points / 2 ms (Complex):     %.3f s' % p)
print('PVANA, the same as magnitudes and frequencies:             %.3f s' % q)
print('Praat To Spectrogram, same signal and frame count:         %.3f s' % pr)
print('ratio (Praat / PVANA): %.1f, with frequencies %.1f (target >= 2)' % (pr / p, pr / q))
print('FFANA -> FFSYN, 2,000 blocks of 512:                       %.1f ms' % (f * 1000))
print('the same on the unit\'s own thread (as scripts run it):    %.1f ms' % (ft * 1000))
print('MULACGA -> MULACGS, 2,000 hops of 512:                     %.1f ms' % (m * 1000))
print('plain FFTW r2c/c2r, the same blocks:                       %.1f ms' % (n * 1000))
print('ratios (ours / FFTW loop): %.2f and %.2f (target <= 1.3)' % (f / n, m / n))"

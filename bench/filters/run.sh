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
# share the transforms' plans (a process measures a plan once a length has been used enough,
# and on a loaded machine separate processes can end up with different plans) and the same
# spells of load.
# The per-bin passes of the MULAC pair (analysis and synthesis of 513 bins) and one 1,024-point
# r2c/c2r pair join the same run: what the pair would cost if everything but the two passes
# cost what the plain loop does is the floor of its ratio.
read -r ffsyn mulac plain gapass gspass fftpair < <("$bench" \
  --benchmark_filter='BM_FfanaFfsynUnit$|BM_MulacGaGsUnit$|BM_PlainFftwBlocks$|BM_MulacAnalysisBins$|BM_MulacSynthesisBins$|BM_FftwPair1024$' \
  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_format=json 2>/dev/null |
  /usr/bin/python3 -c '
import json, sys
runs = [x for x in json.load(sys.stdin)["benchmarks"] if x.get("run_type") == "iteration"]
scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9}
best = lambda name: min(x["real_time"] * scale[x["time_unit"]] for x in runs if x["run_name"] == name)
print(*(best(n) for n in ("BM_FfanaFfsynUnit", "BM_MulacGaGsUnit", "BM_PlainFftwBlocks",
    "BM_MulacAnalysisBins", "BM_MulacSynthesisBins", "BM_FftwPair1024")))')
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
ga, gs, pair, hops = $gapass, $gspass, $fftpair, 2000
print('PVANA, 10 min at 16 kHz, 1,024 points / 2 ms (Complex):     %.3f s' % p)
print('PVANA, the same as magnitudes and frequencies:             %.3f s' % q)
print('Praat To Spectrogram, same signal and frame count:         %.3f s' % pr)
print('ratio (Praat / PVANA): %.1f, with frequencies %.1f (target >= 2)' % (pr / p, pr / q))
print('FFANA -> FFSYN, 2,000 blocks of 512:                       %.1f ms' % (f * 1000))
print('the same on the unit\'s own thread (as scripts run it):    %.1f ms' % (ft * 1000))
print('MULACGA -> MULACGS, 2,000 hops of 512:                     %.1f ms' % (m * 1000))
print('plain FFTW r2c/c2r, the same blocks:                       %.1f ms' % (n * 1000))
print('ratios (ours / FFTW loop): %.2f and %.2f (target <= 1.3)' % (f / n, m / n))
print('per hop: plain loop %.2f us, of which one r2c/c2r pair %.2f us; MULAC %.2f us' % (n / hops * 1e6, pair * 1e6, m / hops * 1e6))
print('MULAC per-bin passes on their own: analysis %.2f us, synthesis %.2f us a hop' % (ga * 1e6, gs * 1e6))
print('floor of the MULAC ratio (plain loop + the two passes): %.2f' % ((n + hops * (ga + gs)) / n))"

#!/bin/bash
# Linear-prediction resynthesis over 10 minutes of 16 kHz audio in 60,000 frames of order 16,
# in the same run: our synthesizer generating its pulse train and filtering a given one
# (qor_bench, as LPSyn items and FILTER /S render) against Praat's LPC & Sound: Filter of a
# 100 Hz pulse train of the same length by an LPC of the same frame count and order.
#   bench/filters/lpsyn.sh build/bin/qor_bench
set -euo pipefail
bench=${1:-build/bin/qor_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../lib/common.sh"
synth=$(bench_best 'BM_LpcSynthesis_10min16k$')
filter=$(bench_best 'BM_LpcFilter_10min16k$')
write_test_signal
cat > "$work/filter.praat" <<PRAAT
sound = Read from file: "$work/signal.wav"
lpc = To LPC (autocorrelation): 16, 0.025, 0.01, 50
source = Create Sound from formula: "source", 1, 0, 600, 16000, "if col mod 160 = 1 then 1 else 0 fi"
selectObject: lpc, source
stopwatch
out = Filter: "no"
elapsed = stopwatch
writeInfoLine: fixed$ (elapsed, 4)
PRAAT
praat_best=$(praat_best "$work/filter.praat")
/usr/bin/python3 -c "
s, f, p = $synth, $filter, $praat_best
print(f'LPSyn synthesis, 60,000 frames of order 16:   {s:.3f} s')
print(f'FILTER /S lattice on a pulse train:           {f:.3f} s')
print(f'Praat LPC & Sound: Filter, same size:         {p:.3f} s  (Praat / ours = {p / s:.1f} and {p / f:.1f})')
"

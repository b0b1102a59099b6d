# The speech program's peer of bench/SpectrogramBench.cpp: a 10-minute 16 kHz sound (a 440 Hz
# tone in noise) analysed into a spectrogram with a 2 ms time step and 256 frequency bins up
# to 8000 Hz (timed apart), then painted whole into the picture, and a tenth of it (its first
# 60 seconds); each Paint is timed alone.
sound = Create Sound from formula: "s", 1, 0, 600, 16000, "0.5 * sin(2 * pi * 440 * x) + randomGauss(0, 0.1)"
stopwatch
spectrogram = To Spectrogram: 0.005, 8000, 0.002, 31.25, "Gaussian"
analysis = stopwatch
Select outer viewport: 0, 6, 0, 4
stopwatch
Paint: 0, 0, 0, 0, 100, "yes", 50, 6, 0, "no"
paint = stopwatch
Erase all
stopwatch
Paint: 0, 60, 0, 0, 100, "yes", 50, 6, 0, "no"
tenth = stopwatch
writeInfoLine: "praat_spectrogram_analysis_seconds ", fixed$ (analysis, 4)
appendInfoLine: "praat_spectrogram_paint_seconds ", fixed$ (paint, 4)
appendInfoLine: "praat_spectrogram_paint_tenth_seconds ", fixed$ (tenth, 4)

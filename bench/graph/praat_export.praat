# The peer of the display export: the same 10-minute 16 kHz sound (a 440 Hz tone in noise)
# drawn above its spectrogram (analysed before the clock starts, 2 ms steps, 256 bins up to
# 8 kHz) in a 6.4 × 3.6-inch picture, saved as a 300-dpi PNG of 1920 × 1080 pixels and as PDF.
# Reports the seconds of drawing and saving each.
sound = Create Sound from formula: "s", 1, 0, 600, 16000, "0.5 * sin(2 * pi * 440 * x) + randomGauss(0, 0.1)"
spectrogram = To Spectrogram: 0.005, 8000, 0.002, 31.25, "Gaussian"
Erase all
stopwatch
selectObject: sound
Select outer viewport: 0, 6.4, 0, 1.8
Draw: 0, 0, -1, 1, "yes", "curve"
selectObject: spectrogram
Select outer viewport: 0, 6.4, 1.8, 3.6
Paint: 0, 0, 0, 0, 100, "yes", 50, 6, 0, "yes"
Select outer viewport: 0, 6.4, 0, 3.6
Save as 300-dpi PNG file: temporaryDirectory$ + "/qor_praat_export.png"
png = stopwatch
Save as PDF file: temporaryDirectory$ + "/qor_praat_export.pdf"
pdfsave = stopwatch
writeInfoLine: "praat_png_seconds ", fixed$ (png, 4)
appendInfoLine: "praat_pdf_seconds ", fixed$ (pdfsave, 4)

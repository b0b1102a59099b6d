# Draws a 10-minute 16 kHz sound (a 440 Hz tone in noise, as in BM_SignalPolyline) into the
# picture and reports the seconds that Draw took, and Draw plus the rendering of the picture
# into an 1800 × 1200 PNG image (6 × 4 inches at 300 dpi); then the seconds of a Draw of a
# hundredth of the sound (its first 6 seconds).
sound = Create Sound from formula: "s", 1, 0, 600, 16000, "0.5 * sin(2 * pi * 440 * x) + randomGauss(0, 0.1)"
Select outer viewport: 0, 6, 0, 4
stopwatch
Draw: 0, 0, -1, 1, "no", "curve"
draw = stopwatch
Save as 300-dpi PNG file: temporaryDirectory$ + "/qor_praat_draw.png"
save = stopwatch
writeInfoLine: "praat_draw_seconds ", fixed$ (draw, 4)
appendInfoLine: "praat_png_seconds ", fixed$ (save, 4)
Erase all
stopwatch
Draw: 0, 6, -1, 1, "no", "curve"
range = stopwatch
appendInfoLine: "praat_draw_range_seconds ", fixed$ (range, 4)

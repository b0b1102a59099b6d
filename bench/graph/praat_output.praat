# Draws a framed picture with 8 stacked panes of axes and saves it as a 300-dpi PNG of
# 6 × 4 inches (1800 × 1200) and as PDF; reports the seconds of each save.
for i from 1 to 8
    Select outer viewport: 0, 6, (i - 1) * 0.5, i * 0.5
    Axes: 0, 1, -1, 1
    Draw inner box
    Marks left every: 1, 0.5, "yes", "yes", "no"
    Marks bottom every: 1, 0.1, "yes", "yes", "no"
endfor
Select outer viewport: 0, 6, 0, 4
stopwatch
Save as 300-dpi PNG file: temporaryDirectory$ + "/qor_praat_output.png"
png = stopwatch
Save as PDF file: temporaryDirectory$ + "/qor_praat_output.pdf"
pdf = stopwatch
writeInfoLine: "praat_png_seconds ", fixed$ (png, 4)
appendInfoLine: "praat_pdf_seconds ", fixed$ (pdf, 4)

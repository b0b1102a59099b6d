#!/usr/bin/python3
"""Runs examples/demo.qor offscreen and checks what it prints and writes against the values its
synthesis used (the methods' known tolerances) and against numpy, never against the program's
own output.

Usage: check_demo.py QOR EXAMPLES_DIR SCRATCH_DIR
Ends with 0 when every check holds; prints a line per check.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import wavfile

import demo_picture

FAILED = []

# The synthesis: three vowels of 40 frames of 10 ms each, F0 falling linearly from 140 Hz in
# frame 0 to 100 Hz in frame 119, formants of Peterson and Barney's men.
VOWELS = (("a", (730, 1090, 2440)), ("i", (270, 2290, 3010)), ("u", (300, 870, 2240)))
FRAMES_PER_VOWEL = 40


def synth_f0(t):
    """The F0 the synthesiser used at time t (s), a multiple of 10 ms: frame k starts at k * 10 ms."""
    return 140 - 40 * min(round(t * 100), 119) / 119


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        FAILED.append(what)


def near(got, expected, tol, what):
    check(abs(got - expected) <= tol, "%s: got %.9g, expected %.9g (within %g)" % (what, got, expected, tol))


def number(text, pattern, group=1):
    found = re.search(pattern, text, re.M)
    check(found is not None, "the output has /%s/" % pattern)
    return float(found.group(group)) if found else math.nan


# Rows of the spectrogram between formants of each vowel (Hz), where its level is low, and the
# vowel's middle (s).
VALLEYS = {"a": 1700, "i": 1300, "u": 1500}
MIDDLES = {"a": (0.05, 0.35), "i": (0.45, 0.75), "u": (0.85, 1.15)}


def check_picture(out, scratch, wave):
    """The PNG: the display's client size, and in the spectrogram (0-5 kHz over 0-1.2 s) dark
    rows beside F1 and F2 of each vowel and light rows between formants. The formant tracks
    drawn over it cover a row or two either side of the measured formant, so the rows 3 and 4
    pixels away (about 100-130 Hz, within a formant's bandwidth) show the spectrogram itself.
    The PDF: its page header names the display."""
    png = os.path.join(scratch, "demo.png")
    check(re.search(r"^picture: ", out, re.M) is not None and os.path.exists(png), "demo.png written")
    if not os.path.exists(png):
        return
    width, height, grey = demo_picture.read_png(png)
    check((width, height) == (900, 700), "demo.png is 900 x 700 (got %d x %d)" % (width, height))
    left, top, right, bottom = demo_picture.middle_frame(grey)
    check(right - left > width / 2 and 0 < bottom - top < height / 3, "the spectrogram's frame %r" %
          ((left, top, right, bottom),))

    def row(f):
        return int(round(bottom - f / 5000 * (bottom - top)))

    for name, formants in VOWELS:
        t0, t1 = MIDDLES[name]
        columns = grey[:, int(left + t0 / 1.2 * (right - left)):int(left + t1 / 1.2 * (right - left))]
        profile = np.median(columns, axis=1)
        valley = profile[row(VALLEYS[name])]
        for i, f in enumerate(formants[:2]):
            beside = np.mean([profile[row(f) + k] for k in (-4, -3, 3, 4)])
            check(beside < valley - 40, "/%s/: the spectrogram is dark beside F%d (grey %.0f) and light at %d Hz "
                  "(grey %.0f)" % (name, i + 1, beside, VALLEYS[name], valley))

    check_gaps(grey)
    check_waveform(grey, wave)

    pdf = os.path.join(scratch, "demo.pdf")
    check(os.path.exists(pdf) and open(pdf, "rb").read(5) == b"%PDF-", "demo.pdf written")
    if os.path.exists(pdf):
        text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
        check("QOR demo: three vowels" in text, "the PDF's page header names the display")
        check_printed_page(pdf)


# The F0 graph's scale (Hz), the times of its vertical grid lines and cursors (s), and a band of
# frequencies that no defined F0 of the voice reaches (its F0 stays above 100 Hz) and that holds
# no grid line or cursor flag.
F0_SCALE = (75, 175)
F0_GRID_TIMES = (0.2, 0.4, 0.6, 0.8, 1.0)
F0_EMPTY_BAND = (88, 97)


def check_gaps(grey):
    """Undefined F0 values (0 where no pitch was found: before the first frame and after the
    last) are gaps in the F0 track, not lines dropping to the bottom of the graph: the band
    below the voice's lowest F0 has no ink outside the axis and the grid lines."""
    left, top, right, bottom = demo_picture.middle_frame(grey, 2)
    check(right - left > grey.shape[1] / 2 and 0 < bottom - top < grey.shape[0] / 3,
          "the F0 graph's frame %r" % ((left, top, right, bottom),))

    def row(f):
        return int(round(bottom - (f - F0_SCALE[0]) / (F0_SCALE[1] - F0_SCALE[0]) * (bottom - top)))

    band = grey[row(F0_EMPTY_BAND[1]):row(F0_EMPTY_BAND[0]) + 1, :] < 96
    keep = np.zeros(grey.shape[1], dtype=bool)
    keep[left + 3:right - 1] = True
    for t in F0_GRID_TIMES:
        x = int(round(left + t / 1.2 * (right - left)))
        keep[x - 2:x + 3] = False
    ink = int(np.sum(band[:, keep]))
    check(ink == 0, "no F0 line drops below the voice's lowest F0 (%d dark pixels in %g-%g Hz)"
          % ((ink,) + F0_EMPTY_BAND))


# The waveform graph's scale, the middle of the first vowel (s), and the amplitudes either side
# of 0 (a pixel or more from the dashed grid line at 0) where the picture must show the waveform
# in every pixel column whose samples, and its neighbours', run from below -WAVE_SPAN to above it.
WAVE_SCALE = (-0.5, 0.5)
WAVE_FIRST_VOWEL = (0.02, 0.34)
WAVE_ROWS = (-0.02, 0.02)
WAVE_SPAN = 0.05


def check_waveform(grey, wave):
    """The waveform over the first vowel, drawn from the top graph's frame and demo.wav: a
    pixel column holds about 15 samples, and where they cross 0 the picture is dark around 0,
    not a blank band between the envelope's lines of minima and maxima."""
    left, top, right, bottom = demo_picture.middle_frame(grey, 0)
    check(right - left > grey.shape[1] / 2 and 0 < bottom - top < grey.shape[0] / 3,
          "the waveform graph's frame %r" % ((left, top, right, bottom),))
    per_column = len(wave) / (right - left)

    def row(a):
        return int(round(bottom - (a - WAVE_SCALE[0]) / (WAVE_SCALE[1] - WAVE_SCALE[0]) * (bottom - top)))

    def spans(c):
        samples = wave[int((c - left) * per_column):int((c + 1 - left) * per_column)]
        return len(samples) > 0 and samples.min() < -WAVE_SPAN and samples.max() > WAVE_SPAN

    first, last = (int(left + t / 1.2 * (right - left)) for t in WAVE_FIRST_VOWEL)
    columns = [c for c in range(first, last) if spans(c - 1) and spans(c) and spans(c + 1)]
    blank = [c for c in columns if any(grey[row(a), c] >= 128 for a in WAVE_ROWS)]
    check(len(columns) > (last - first) / 2 and not blank,
          "the first vowel's waveform is dark at %+g and %+g in the %d pixel columns whose samples "
          "cross 0 (blank in %d)" % (WAVE_ROWS + (len(columns), len(blank))))


# The printable rectangle of the A4 landscape page (297 x 210 mm) with the print setup's
# defaults, a 1 cm header and 1 cm margins: 10 to 287 by 20 to 200 mm, in points.
PRINT_RECT = tuple(v * 72 / 25.4 for v in (10, 20, 287, 200))
# The three graphs fill the display, so they fill the printable rectangle; their frames,
# ticks, labels, waveform and spectrogram ink more than this share of it.
PAGE_INK_SHARE = 0.05


def check_printed_page(pdf):
    """The page holds the three graphs: their axis titles and tick labels among its words (a
    1-2-5 labelling puts 2000 on any scale of 0-5 kHz and 100 on any of 75-175 Hz), and its ink
    below the header within the printable rectangle, covering a share of it."""
    bbox = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True).stdout
    words = set(re.findall(r"<word [^>]*>([^<]*)</word>", bbox))
    for word in ("Amplitude", "2000", "100"):
        check(word in words, "the printed page has the word %r" % word)
    # One title per axis with its unit in brackets, as a paper keeps them; no unit stands in
    # place of a tick label.
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    for title, count in (("Time (s)", 3), ("Amplitude", 1), ("Frequency (Hz)", 1), ("F0 (Hz)", 1)):
        check(text.count(title) == count, "the printed page has %r %d times (got %d)" % (title, count, text.count(title)))
    for unit in ("s", "Hz"):
        check(unit not in words, "no unit %r alone on the printed page" % unit)
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["pdftoppm", "-r", "72", "-singlefile", "-gray", pdf, scratch + "/page"], check=True)
        data = open(scratch + "/page.pgm", "rb").read()
    fields = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height = int(fields.group(1)), int(fields.group(2))
    grey = np.frombuffer(data, dtype=np.uint8, offset=fields.end(), count=width * height).reshape(height, width)
    check((width, height) == (842, 595), "the page is A4 landscape (got %d x %d points)" % (width, height))
    ink = grey < 100
    ink[:30, :] = False  # the header band
    ys, xs = np.mgrid[0:height, 0:width] + 0.5
    left, top, right, bottom = PRINT_RECT
    inside = (xs >= left) & (xs <= right) & (ys >= top) & (ys <= bottom)
    near = (xs >= left - 1.5) & (xs <= right + 1.5) & (ys >= top - 1.5) & (ys <= bottom + 1.5)
    outside = int(np.sum(ink & ~near))
    check(outside == 0, "no ink outside the printable rectangle (%d points)" % outside)
    share = np.sum(ink & inside) / np.sum(inside)
    check(share > PAGE_INK_SHARE, "ink covers %.3f of the printable rectangle (more than %g)"
          % (share, PAGE_INK_SHARE))


def main():
    qor, examples, parent = sys.argv[1:4]
    # The demo is given a folder that is not there yet, two levels deep: it makes it.
    shutil.rmtree(parent, ignore_errors=True)
    scratch = os.path.join(parent, "made", "here")
    proc = subprocess.run([qor, "-platform", "offscreen", os.path.join(examples, "demo.qor"), scratch],
                          capture_output=True, text=True, timeout=100,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    out = proc.stdout
    print(out)
    print(proc.stderr, file=sys.stderr)
    check(proc.returncode == 0, "demo.qor ends with status 0 (got %d)" % proc.returncode)

    # The sound: 1.2 s at 10 kHz; its RMS level as numpy computes it.
    rate, x = wavfile.read(os.path.join(scratch, "demo.wav"))
    x = x.astype(np.float64)
    check(rate == 10000 and len(x) == 12000, "demo.wav: 12000 samples at 10 kHz (got %d at %d)" % (len(x), rate))
    check(np.max(np.abs(x)) < 1, "demo.wav: no sample at or beyond full scale")
    near(number(out, r"^duration: (\S+) s"), 1.2, 1e-9, "the printed duration")
    level = 20 * math.log10(math.sqrt(np.mean(x * x)))
    near(number(out, r"RMS level: (\S+) dBFS"), level, 0.051, "the printed RMS level")

    # The CSV: a row per 10 ms frame, F0 in every frame of the vowels' middles within 2 % of
    # the synthesis (autocorrelation errs by far less on a clean voice; an octave error by 50 %).
    lines = open(os.path.join(scratch, "demo.csv")).read().splitlines()
    check(lines[0] == "time,F0,F1,F2,F3", "the CSV header")
    rows = [[float(v) if v else None for v in line.split(",")] for line in lines[1:]]
    check(len(rows) == number(out, r"^tracks: (\d+) frames"), "a CSV row a frame")
    check(len(rows) >= 110, "frames over the whole utterance (%d)" % len(rows))
    middles = [r for r in rows if 5 <= round(r[0] * 100) % FRAMES_PER_VOWEL <= 35]
    check(all(r[1] and abs(r[1] - synth_f0(r[0])) <= 0.02 * synth_f0(r[0]) for r in middles),
          "F0 of every frame in the vowels' middles")
    check(all(r[4] is not None for r in middles), "F1-F3 in every frame of the vowels' middles")

    # The summary: a line per vowel, the measured means beside the synthesis values. Linear
    # prediction puts F1 of a voice with a high F0 off by up to about 10 %, F2 and F3 by 5 %.
    for v, (name, formants) in enumerate(VOWELS):
        line = re.search(r"^/%s/\s+(\d+)\s+(\S+) \(\s*(\S+)\)\s+(\S+) \(\s*(\S+)\)\s+(\S+) \(\s*(\S+)\)\s+(\S+) \(\s*(\S+)\)"
                         % name, out, re.M)
        check(line is not None, "a summary line for /%s/" % name)
        if not line:
            continue
        values = [float(g) for g in line.groups()]
        check(values[0] >= 25, "/%s/: most of its 31 middle frames measured (%d)" % (name, values[0]))
        # The synthesised mean F0 over the vowel's middle frames: those whose analysis frame is
        # centred on synthesis frames 5 to 35 of the vowel.
        expected_f0 = np.mean([140 - 40 * k / 119 for k in range(v * FRAMES_PER_VOWEL + 5, v * FRAMES_PER_VOWEL + 36)])
        near(values[2], expected_f0, 0.15, "/%s/: the printed synthesis F0" % name)
        near(values[1], expected_f0, 0.02 * expected_f0, "/%s/: the measured mean F0" % name)
        for i, (f, tol) in enumerate(zip(formants, (0.1, 0.05, 0.05))):
            near(values[4 + 2 * i], f, 0, "/%s/: the printed synthesis F%d" % (name, i + 1))
            near(values[3 + 2 * i], f, tol * f, "/%s/: the measured mean F%d" % (name, i + 1))

    check_picture(out, scratch, x)

    if FAILED:
        print("%d checks failed" % len(FAILED))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Checks a file the DISPLAY keyword Print wrote.

Usage: print_check.py png FILE WIDTH HEIGHT   (a PNG image of that size)
       print_check.py pdf FILE TEXT           (a PDF whose text, by pdftotext, holds TEXT)
       print_check.py page FILE SHARE WORD... (an A4 landscape page printed with the print
                                               setup's defaults whose words include each WORD
                                               and whose ink below the header lies within the
                                               printable rectangle and covers more than SHARE
                                               of it)
       print_check.py images FILE FRAMES BINS WIDTH HEIGHT
                                              (a page printed with the print setup's
                                               defaults from a display of WIDTH x HEIGHT
                                               pixels holding one spectrogram of FRAMES
                                               spectra of BINS bins: besides the header's logo,
                                               pdfimages lists exactly one image, not JPEG,
                                               of at least FRAMES x BINS pixels and at least
                                               the display's pixels per inch of the page)
       print_check.py ridge FILE FROM TO TOP
                                              (a page whose one image besides the header's
                                               logo is a spectrogram of a rising tone on a
                                               frequency scale of 0 to TOP Hz: in every
                                               column the brightest row lies within 150 Hz of
                                               the tone's frequency there, rising in a straight
                                               line from FROM Hz at the left edge to TO Hz at
                                               the right)
       print_check.py waveforms FILE WIDTH HEIGHT GRAPHS
                                              (a PNG of WIDTH x HEIGHT in screen colours of
                                               GRAPHS graphs stacked one above the other, each
                                               a tone of amplitude 0.5 on a y scale of -1 to 1:
                                               in every plot frame the waveform's bright
                                               pixels are two lines across it at +0.5 and -0.5
                                               and nothing else)
       print_check.py caption FILE TEXT
                                              (a PNG in screen colours holding one box filled
                                               blue and framed red with TEXT, capital letters
                                               of equal width, centred in white: the white ink
                                               is as high and as wide as TEXT at 10 points on
                                               a screen of 96 pixels per inch, and centred)
       print_check.py segments FILE XA XB YA YB START:END:Y...
                                              (a PNG in screen colours of one graph whose plot
                                               is black on x from XA to XB and y from YA to
                                               YB, holding red labelled segments from START
                                               to END at the height Y: each segment's bar is a
                                               red row without a gap, at the row the scales
                                               give)
Exits 0 when the file passes, 1 with a line beginning "FAIL" when it does not.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

# The PNG reader of the demo's checks, which needs numpy: loaded only by the checks that use it.
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")

POINTS_PER_MM = 72 / 25.4
# 297 x 210 mm with a 1 cm header and 1 cm margins: 10 to 287 by 20 to 200 mm.
PRINT_RECT_MM = (10, 20, 287, 200)


def read_ppm(path):
    """Width, height and the RGB bytes of a binary PPM."""
    data = open(path, "rb").read()
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    return int(fields.group(1)), int(fields.group(2)), data[fields.end():]


def check_page(path, share, words):
    failures = []
    bbox = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True).stdout
    found = set(re.findall(r"<word [^>]*>([^<]*)</word>", bbox))
    for word in words:
        if word not in found:
            failures.append("no word %r on the page" % word)
    left, top, right, bottom = (v * POINTS_PER_MM for v in PRINT_RECT_MM)
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["pdftoppm", "-r", "72", "-singlefile", path, scratch + "/page"], check=True)
        width, height, rgb = read_ppm(scratch + "/page.ppm")
    inside = outside = area = 0
    for y in range(30, height):
        for x in range(width):
            i = 3 * (y * width + x)
            ink = 0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2] < 100
            cx, cy = x + 0.5, y + 0.5
            if left <= cx <= right and top <= cy <= bottom:
                area += 1
                inside += ink
            elif ink and not (left - 1.5 <= cx <= right + 1.5 and top - 1.5 <= cy <= bottom + 1.5):
                outside += 1
    if (width, height) != (842, 595):
        failures.append("the page is %d x %d points, not A4 landscape" % (width, height))
    if outside:
        failures.append("%d inked points outside the printable rectangle" % outside)
    if inside <= share * area:
        failures.append("ink covers %d of the %d points of the printable rectangle (share %g)"
                        % (inside, area, share))
    for failure in failures:
        print("FAIL %s: %s" % (path, failure))
    return 1 if failures else 0


def check_images(path, frames, bins, width, height):
    failures = []
    listing = subprocess.run(["pdfimages", "-list", path], capture_output=True, text=True, check=True)
    rows = [line.split() for line in listing.stdout.splitlines()[2:] if line.strip()]
    # page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    images = [r for r in rows if r[2] == "image" and (r[3], r[4]) != ("64", "64")]
    if len(images) != 1:
        failures.append("%d images besides the logo, not one: %s" % (len(images), listing.stdout))
    # The display's pixels spread over the printable rectangle give the least pixels per inch.
    least_x = width / ((PRINT_RECT_MM[2] - PRINT_RECT_MM[0]) / 25.4)
    least_y = height / ((PRINT_RECT_MM[3] - PRINT_RECT_MM[1]) / 25.4)
    for r in images:
        w, h, encoding, ppi_x, ppi_y = int(r[3]), int(r[4]), r[8], float(r[12]), float(r[13])
        if encoding in ("jpeg", "dct", "jpx"):
            failures.append("a %d x %d image stored as %s" % (w, h, encoding))
        if w < frames or h < bins:
            failures.append("a %d x %d image of %d spectra of %d bins" % (w, h, frames, bins))
        if ppi_x < least_x - 1 or ppi_y < least_y - 1:
            failures.append("a %d x %d image at %g x %g ppi, below the display's %.1f x %.1f"
                            % (w, h, ppi_x, ppi_y, least_x, least_y))
    for failure in failures:
        print("FAIL %s: %s" % (path, failure))
    return 1 if failures else 0


def check_ridge(path, start, end, top):
    import numpy as np

    sys.path.insert(0, EXAMPLES)
    from demo_picture import read_png

    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["pdfimages", "-png", path, scratch + "/image"], check=True)
        pictures = [read_png(os.path.join(scratch, name)) for name in sorted(os.listdir(scratch))]
    pictures = [p for p in pictures if (p[0], p[1]) != (64, 64)]
    if len(pictures) != 1:
        failures.append("%d images besides the logo, not one" % len(pictures))
    else:
        width, height, grey = pictures[0]
        # Row 0 shows the top of the frequency scale; a row spans top / height Hz.
        found = (1 - (grey.argmax(axis=0) + 0.5) / height) * top
        expected = start + (end - start) * (np.arange(width) + 0.5) / width
        # The first and last few columns hold spectra that reach past the view's edges.
        inner = slice(width // 20, width - width // 20)
        worst = np.abs(found[inner] - expected[inner])
        if worst.max() > 150:
            x = int(np.argmax(worst)) + width // 20
            failures.append("the ridge lies at %.0f Hz in column %d of %d, not at %.0f Hz"
                            % (found[x], x, width, expected[x]))
    for failure in failures:
        print("FAIL %s: %s" % (path, failure))
    return 1 if failures else 0


def plot_frame(bright):
    """(left, top, right, bottom) of the plot frame in a graph's cell: its sides are the
    outermost columns bright over half the cell's height, its top and bottom the outermost rows
    bright over most of the width between them."""
    height, _ = bright.shape
    columns = [x for x, n in enumerate(bright.sum(axis=0)) if n >= height / 2]
    left, right = columns[0], columns[-1]
    rows = [y for y, n in enumerate(bright[:, left:right + 1].sum(axis=1)) if n >= 0.6 * (right - left)]
    return left, rows[0], right, rows[-1]


def check_waveforms(path, width, height, graphs):
    sys.path.insert(0, EXAMPLES)
    from demo_picture import read_png

    failures = []
    got_width, got_height, grey = read_png(path)
    if (got_width, got_height) != (width, height):
        failures.append("the image is %d x %d, not %d x %d" % (got_width, got_height, width, height))
    # The waveform is drawn in white on black; the grid is grey.
    bright = grey >= 200
    cell = got_height // graphs
    lines = []
    for g in range(graphs):
        part = bright[g * cell:(g + 1) * cell]
        left, top, right, bottom = plot_frame(part)
        # Inside the frame, clear of its ticks.
        margin = 8
        inner = part[top + margin:bottom - margin + 1, left + margin:right - margin + 1]
        # The y scale runs from -1 at the frame's bottom to 1 at its top.
        expected = [top + (bottom - top) * 0.25, top + (bottom - top) * 0.75]
        rows = [[abs(top + margin + y - e) <= 2 for y in range(inner.shape[0])] for e in expected]
        near = [r[0] or r[1] for r in zip(*rows)]
        stray = sum(int(inner[y].sum()) for y in range(inner.shape[0]) if not near[y])
        if stray:
            failures.append("graph %d: %d bright pixels away from the rows of +0.5 and -0.5 (%.1f, %.1f)"
                            % (g, stray, expected[0], expected[1]))
        found = []
        for value, r in zip(("+0.5", "-0.5"), rows):
            band = inner[[y for y in range(inner.shape[0]) if r[y]]]
            covered = band.any(axis=0).mean() if band.size else 0.0
            if covered < 0.95:
                failures.append("graph %d: the line at %s covers %.0f%% of the columns" % (g, value, 100 * covered))
            found.append(top + margin + min(range(inner.shape[0]), key=lambda y, r=r: (not r[y], -inner[y].sum())))
        lines.append((found[0] - top, found[1] - top))
    if any(abs(a - b) > 1 for pair in zip(lines, lines[1:]) for a, b in zip(*pair)):
        failures.append("the graphs' lines lie at different rows of their frames: %s" % lines)
    for failure in failures:
        print("FAIL %s: %s" % (path, failure))
    return 1 if failures else 0


def check_caption(path, text):
    sys.path.insert(0, EXAMPLES)
    from demo_picture import read_png

    failures = []
    _, _, grey = read_png(path)
    # Pure blue and pure red both have the mean 85; black, grey and white do not.
    box = (grey > 75) & (grey < 95)
    rows = [y for y, n in enumerate(box.sum(axis=1)) if n >= 20]
    columns = [x for x, n in enumerate(box.sum(axis=0)) if n >= 20]
    if not rows or not columns:
        print("FAIL %s: no blue box" % path)
        return 1
    # Inside the red frame, one pixel wide.
    top, bottom, left, right = rows[0] + 1, rows[-1] - 1, columns[0] + 1, columns[-1] - 1
    ink = grey[top:bottom + 1, left:right + 1] >= 170
    ink_rows = [y for y in range(ink.shape[0]) if ink[y].any()]
    ink_columns = [x for x in range(ink.shape[1]) if ink[:, x].any()]
    if not ink_rows:
        print("FAIL %s: no caption in the %d x %d box" % (path, right - left + 1, bottom - top + 1))
        return 1
    height = ink_rows[-1] - ink_rows[0] + 1
    width = ink_columns[-1] - ink_columns[0] + 1
    # 10 points at 96 pixels per inch make an em of 13.3 pixels. Capital letters of sans faces
    # stand 0.65 to 0.75 em high; a W is 0.9 to 1 em wide, its ink a little less.
    em = 10 * 96 / 72
    if not 0.55 * em <= height <= em:
        failures.append("the caption's ink is %d pixels high, not that of capitals of 10 points (%.1f to %.1f)"
                        % (height, 0.55 * em, em))
    if not 0.75 * em * len(text) <= width <= 1.05 * em * len(text):
        failures.append("the caption's ink is %d pixels wide, not that of %r at 10 points (%.1f to %.1f)"
                        % (width, text, 0.75 * em * len(text), 1.05 * em * len(text)))
    middle = ((ink_columns[0] + ink_columns[-1]) / 2, (ink_rows[0] + ink_rows[-1]) / 2)
    centre = ((right - left) / 2, (bottom - top) / 2)
    if abs(middle[0] - centre[0]) > 3 or abs(middle[1] - centre[1]) > 3:
        failures.append("the caption's middle (%.1f, %.1f) is not the box's (%.1f, %.1f)"
                        % (middle + centre))
    for failure in failures:
        print("FAIL %s: %s" % (path, failure))
    return 1 if failures else 0


def plot_rect(grey):
    """(left, top, right, bottom), right and bottom exclusive, of the black plot area."""
    black = grey < 10
    height, width = black.shape
    columns = [x for x in range(width) if black[:, x].sum() >= height / 4]
    rows = [y for y in range(height) if black[y, columns[0]:columns[-1] + 1].sum() >= (columns[-1] - columns[0]) / 4]
    return columns[0], rows[0], columns[-1] + 1, rows[-1] + 1


def check_segments(path, xa, xb, ya, yb, segments):
    sys.path.insert(0, EXAMPLES)
    from demo_picture import read_png

    failures = []
    _, _, grey = read_png(path)
    # Pure red has the mean 85; the black plot, the grey frame and the white texts do not.
    red = (grey > 75) & (grey < 95)
    left, top, right, bottom = plot_rect(grey)
    for text in segments:
        start, end, y = (float(v) for v in text.split(":"))
        x1 = left + int((start - xa) / (xb - xa) * (right - left - 1) + 0.5)
        x2 = left + int((end - xa) / (xb - xa) * (right - left - 1) + 0.5)
        row = bottom - 1 - int((y - ya) / (yb - ya) * (bottom - top - 1) + 0.5)
        # A picture is laid out finer than its pixels: the bar may lie one row off.
        inner = red[row - 1:row + 2, x1 + 2:x2 - 1]
        best = max(range(inner.shape[0]), key=lambda r: inner[r].sum())
        missing = int((~inner[best]).sum())
        if missing:
            failures.append("the bar of %s near row %d misses %d of its %d pixels from column %d to %d"
                            % (text, row, missing, inner.shape[1], x1 + 2, x2 - 2))
    for failure in failures:
        print("FAIL %s: %s" % (path, failure))
    return 1 if failures else 0


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "page":
        return check_page(path, float(sys.argv[3]), sys.argv[4:])
    if kind == "waveforms":
        return check_waveforms(path, *(int(v) for v in sys.argv[3:6]))
    if kind == "ridge":
        return check_ridge(path, *(float(v) for v in sys.argv[3:6]))
    if kind == "segments":
        return check_segments(path, *(float(v) for v in sys.argv[3:7]), sys.argv[7:])
    if kind == "caption":
        return check_caption(path, sys.argv[3])
    if kind == "images":
        return check_images(path, *(int(v) for v in sys.argv[3:7]))
    data = open(path, "rb").read()
    if kind == "png":
        size = (int(sys.argv[3]), int(sys.argv[4]))
        if data[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", data[16:24]) != size:
            print("FAIL %s is no PNG of %dx%d" % (path, size[0], size[1]))
            return 1
        return 0
    text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True).stdout
    if not data.startswith(b"%PDF-") or sys.argv[3] not in text:
        print("FAIL %s: no %r in %r" % (path, sys.argv[3], text))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

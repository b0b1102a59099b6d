#!/usr/bin/python3
"""Checks a file the DISPLAY keyword Print wrote.

Usage: print_check.py png FILE WIDTH HEIGHT   (a PNG image of that size)
       print_check.py pdf FILE TEXT           (a PDF whose text, by pdftotext, holds TEXT)
       print_check.py page FILE SHARE WORD... (an A4 landscape page printed with the print
                                               setup's defaults whose words include each WORD
                                               and whose ink below the header lies within the
                                               printable rectangle and covers more than SHARE
                                               of it)
Exits 0 when the file passes, 1 with a line beginning "FAIL" when it does not.
"""
import re
import struct
import subprocess
import sys
import tempfile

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


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "page":
        return check_page(path, float(sys.argv[3]), sys.argv[4:])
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

"""Reads the demo's picture and finds its spectrogram, for check_demo.py.

The PNG is decoded here (8-bit grey, grey with alpha, RGB or RGBA, not interlaced) so the check
needs nothing beyond numpy. A graph's plot area is found from the picture itself: its x axis is
the longest dark line across its third of the height, its y axis the dark column at the line's
left end.
"""
import struct
import zlib

import numpy as np

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def read_png(path):
    """(width, height, grey image as a float array of rows 0..255)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is no PNG" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace:
        raise ValueError("an unsupported PNG layout (depth %d, colour %d)" % (depth, colour))
    bpp = CHANNELS[colour]
    raw = zlib.decompress(idat)
    stride = width * bpp
    out = np.zeros((height, stride), dtype=np.int64)
    prev = np.zeros(stride, dtype=np.int64)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = np.frombuffer(raw, dtype=np.uint8, count=stride, offset=y * (stride + 1) + 1).astype(np.int64)
        if kind == 0:
            cur = line
        elif kind == 2:
            cur = (line + prev) & 255
        else:
            cur = np.zeros(stride, dtype=np.int64)
            for i in range(stride):
                a = cur[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                if kind == 1:
                    pred = a
                elif kind == 3:
                    pred = (a + b) // 2
                else:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                cur[i] = (line[i] + pred) & 255
        out[y] = cur
        prev = cur
    pixels = out.reshape(height, width, bpp).astype(float)
    grey = pixels[:, :, 0] if bpp <= 2 else pixels[:, :, :3].mean(axis=2)
    return width, height, grey


def middle_frame(grey, third=1):
    """(left, top, right, bottom) of the plot area of the middle graph (third 1; the top graph:
    third 0; the bottom graph: third 2), from its two axis lines (the figure draws no box): the
    x axis is the longest run of dark pixels along a row in that third of the height, and the y
    axis the dark column at its left end, as far up as it runs."""
    height, width = grey.shape
    dark = grey < 96
    rows = range(third * height // 3, min((third + 1) * height // 3, height))

    def longest_run(values):
        best, run, end = 0, 0, 0
        for i, v in enumerate(values):
            run = run + 1 if v else 0
            if run > best:
                best, end = run, i
        return best, end

    runs = {y: longest_run(dark[y]) for y in rows}
    longest = max(run for run, _ in runs.values())
    bottom = max(y for y in rows if runs[y][0] >= 0.95 * longest)
    run, right = runs[bottom]
    left = right - run + 1
    # The y axis may lie a pixel or two either side of the run's left end.
    axis = max(range(max(left - 2, 0), left + 3), key=lambda x: int(np.sum(dark[rows.start:bottom + 1, x])))
    top = bottom
    while top > 0 and dark[top - 1, axis]:
        top -= 1
    return axis, top, right, bottom

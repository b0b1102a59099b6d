"""Reads the demo's picture and finds its spectrogram, for check_demo.py.

The PNG is decoded here (8-bit grey, grey with alpha, RGB or RGBA, not interlaced) so the check
needs nothing beyond numpy. The spectrogram's plot area is found from the picture itself: the
frame of the middle graph is the box of long dark lines in the middle third of the height.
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


def middle_frame(grey):
    """(left, top, right, bottom) of the plot frame of the middle graph: the longest runs of
    dark pixels along rows and columns in the middle third."""
    height, width = grey.shape
    dark = grey < 96
    rows = range(height // 3, 2 * height // 3)

    def longest_run(values):
        best, run = 0, 0
        for v in values:
            run = run + 1 if v else 0
            best = max(best, run)
        return best

    runs = {y: longest_run(dark[y]) for y in rows}
    longest = max(runs.values())
    lines = [y for y in rows if runs[y] >= 0.95 * longest]
    top, bottom = min(lines), max(lines)
    columns = [x for x in range(width) if dark[top:bottom + 1, x].mean() > 0.95]
    return min(columns), top, max(columns), bottom

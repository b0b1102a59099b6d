#!/usr/bin/python3
# cisim_carriers.py FILE: the two sine carriers of a two-channel CISIM1 on the Greenwood scale
# from 100 to 9000 Hz lie at the band centres that the published pair gives: edges
# 165.4 (10^(0.06 w) - 1) at equal steps of w = 16.7 log10(1 + f / 165.4). Exit code 0 when the
# strongest peaks below and above 2 kHz lie within 0.5 Hz of them.
import math
import struct
import sys

import numpy as np


def read(path):
    raw = open(path, "rb").read()
    rate = struct.unpack_from("<I", raw, 24)[0]
    at = raw.index(b"data") + 8
    x = np.frombuffer(raw[at:at + (len(raw) - at) // 4 * 4], dtype="<f4")
    return rate, x.astype(float)


def warp(f):
    return 16.7 * math.log10(1 + f / 165.4)


def unwarp(w):
    return 165.4 * (10 ** (0.06 * w) - 1)


def peak(x, rate, lo, hi):
    n = 8 * len(x)
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)), n))
    freqs = np.arange(len(spectrum)) * rate / n
    band = np.where((freqs > lo) & (freqs < hi))[0]
    k = band[np.argmax(spectrum[band])]
    a, b, c = np.log(spectrum[k - 1:k + 2])
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / n


rate, y = read(sys.argv[1])
y = y[len(y) // 4:]
w0 = warp(100)
step = (warp(9000) - w0) / 2
edges = [unwarp(w0 + i * step) for i in range(3)]
expected = [(edges[0] + edges[1]) / 2, (edges[1] + edges[2]) / 2]
found = [peak(y, rate, 200, 2000), peak(y, rate, 2000, 10000)]
print("carriers", found, "expected", expected)
sys.exit(0 if all(abs(f - e) < 0.5 for f, e in zip(found, expected)) else 1)

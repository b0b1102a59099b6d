#!/usr/bin/python3
# The peer of bench/NumericBench.cpp: the same operations on the same data with numpy and
# scipy, best of several runs, in milliseconds.
import time

import numpy as np
from scipy.interpolate import CubicSpline


def pseudo(n, offset=0):
    s = np.sin(np.arange(offset + 1, offset + n + 1, dtype=float)) * 43758.5453
    return s - np.floor(s)


x = pseudo(1000000)
h = pseudo(10000000)
A = pseudo(500 * 500, 7).reshape(500, 500, order="F")
A[np.arange(500), np.arange(500)] += 500
b = pseudo(500, 3)
kx = np.arange(1000, dtype=float)
ky = pseudo(1000, 11)
xi = pseudo(1000000, 13) * 999


def best(f, runs=10):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times) * 1000


cases = [
    ("Median_1e6", lambda: np.median(x)),
    ("Sort_1e6", lambda: np.sort(x)),
    ("RLEQS_500", lambda: np.linalg.solve(A, b)),
    ("InterpSpline_1e6", lambda: CubicSpline(kx, ky, bc_type="natural")(xi)),
    ("Hist_1e7", lambda: np.histogram(h, bins=100, range=(0, 1))),
]
for name, f in cases:
    print("%-20s %9.3f ms" % (name, best(f)))

#!/usr/bin/python3
"""Checks every row F0SIFT wrote, as dumped by sift.qor, against the method computed here.

    sift_reference.py sound.wav frame-length folder

The folder holds no.txt and yes.txt: the F0 rows of the runs without and with tracking over
consecutive frames of the sound, each analysed once. The method: an elliptic low-pass (order 3, 0.5 dB ripple, 40 dB
stop band) at 0.5/K of the rate run over each frame from rest, every K-th output kept; a
4th-order predictor of the windowed first difference (Yule-Walker); the decimated frame
filtered by the predictor polynomial; the autocorrelation of the windowed residual; the
strongest peak between the lags of 400 and 50 Hz refined by a parabola, voiced when its height
is 0.35 of the energy (0.3 while tracking a voiced frame); the tracker smooths lags over three
frames. Exits 1 when a row differs; prints what it compared.
"""
import math
import sys

import numpy as np
import scipy.io.wavfile as wavfile
import scipy.linalg as linalg
import scipy.signal as ss

FMIN, FMAX, ORDER = 50.0, 400.0, 4


def analyse(frame, rate):
    k = int(rate / max(2000.0, 4 * FMAX))
    d = len(frame) // k
    b, a = ss.ellip(3, 0.5, 40, 0.5 / k, btype="lowpass", fs=1.0)
    y = ss.lfilter(b, a, frame)[k - 1::k][:d]
    w = 0.54 - 0.46 * np.cos(2 * np.pi * np.arange(d) / (d - 1))
    diff = np.diff(y, prepend=0.0) * w
    r = np.array([np.dot(diff[: d - j], diff[j:]) for j in range(ORDER + 1)])
    coeffs = np.concatenate(([1.0], -linalg.solve_toeplitz(r[:ORDER], r[1:]))) if r[0] > 0 else np.eye(1, ORDER + 1)[0]
    e = np.convolve(coeffs, np.concatenate((y, np.zeros(ORDER))))[ORDER: ORDER + d] * w
    acf = np.array([np.dot(e[: d - j], e[j:]) for j in range(d // 2)])
    srd = rate / k
    lag_min = max(4, int(srd / FMAX))
    lag_max = min(d // 2 - 2, int(srd / FMIN))
    return acf, lag_min, lag_max, srd


class Tracker:
    def __init__(self, tracking):
        self.tracking = tracking
        self.r1 = self.r2 = self.s1 = 0.0

    def pick(self, acf=None, lag_min=0, lag_max=0):
        lag = 0.0
        if acf is not None and acf[0] > 0:
            best = lag_min + int(np.argmax(acf[lag_min: lag_max + 1]))
            y0, yl, yr = acf[best], acf[best - 1], acf[best + 1]
            if y0 > 0 and y0 >= yr and y0 > yl:
                c = 2 * y0 - yl - yr
                vertex = best + (yr - yl) / (2 * c)
                peak = y0 + (yr - yl) ** 2 / (8 * c)
                if peak / acf[0] >= (0.3 if self.tracking and self.r1 != 0 else 0.35):
                    lag = vertex
        if not self.tracking:
            return lag
        thr = 0.375 * self.s1
        s = (self.s1 + self.r1) / 2 if abs(self.r1 - self.s1) <= thr else self.r2
        if self.s1 == 0 and s != 0 and abs(lag - self.r1) <= 0.2 * s:
            s = 2 * self.r1 - lag
        if self.r1 == 0 and abs(s - self.s1) > thr:
            s = 0.0
        self.r2, self.r1, self.s1 = self.r1, lag, s
        return s


def expected_rows(x, rate, n, tracking):
    frames = [x[i: i + n] for i in range(0, len(x) - n + 1, n)]
    tracker = Tracker(tracking)
    rows = []
    srd = rate
    for step, frame in enumerate(frames):
        acf, lag_min, lag_max, srd = analyse(frame, rate)
        lag = tracker.pick(acf, lag_min, lag_max)
        f0 = srd / lag if lag > 0 else 0.0
        if f0 < FMIN or f0 > FMAX:
            f0 = 0.0
        if not tracking or step > 1:
            rows.append(f0)
    if tracking:
        for _ in range(2):
            lag = tracker.pick()
            rows.append(srd / lag if lag > 0 else 0.0)
    return rows


def main():
    rate, x = wavfile.read(sys.argv[1])
    x = x.astype(float) / 32768
    n = int(sys.argv[2])
    failures = 0
    for name, tracking in (("no", False), ("yes", True)):
        with open(f"{sys.argv[3]}/{name}.txt") as f:
            got = [float(line) for line in f if line.strip()]
        want = expected_rows(x, rate, n, tracking)
        voiced = sum(1 for v in want if v > 0)
        print(f"{name}: {len(got)} rows, expected {len(want)} ({voiced} voiced)")
        if len(got) != len(want):
            failures += 1
            continue
        for i, (g, w) in enumerate(zip(got, want)):
            if not math.isclose(g, w, rel_tol=1e-6, abs_tol=1e-9):
                print(f"FAIL {name} row {i}: {g} expected {w}")
                failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

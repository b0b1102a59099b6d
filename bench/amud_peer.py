#!/usr/bin/python3
# The peer of bench/AmudBench.cpp: AMUD3 3300's short-time magnitude spectra of the same
# signal with numpy (pre-emphasis 0.95, 257 bins, quantile 0.2 normalisation, smoothing 0.5),
# best of several runs, in milliseconds.
import time

import numpy as np

N, L, H, NB = 60 * 16000, 512, 160, 257
i = np.arange(N, dtype=float)
s = np.sin(i + 1.0) * 43758.5453
x = np.sin(2 * np.pi * 220 * i / 16000.0) + 0.1 * (s - np.floor(s) - 0.5)
w = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(L) / L)


def spectra():
    e = x.copy()
    e[1:] -= 0.95 * x[:-1]
    F = N // H + 1
    padded = np.zeros(L // 2 + (F - 1) * H + L + 1)
    padded[L // 2:L // 2 + N] = e
    padded[L // 2 + N] = -0.95 * x[-1]  # the emphasised sample after the end
    frames = np.lib.stride_tricks.as_strided(padded, (F, L), (padded.strides[0] * H, padded.strides[0]))
    p = np.abs(np.fft.rfft(frames * w, axis=1)[:, :NB]) ** 2
    m = np.sqrt(np.maximum(p, 1.1754943508222875e-38))
    E = p.sum(axis=1)
    quiet = E < np.quantile(E, 0.2)
    if quiet.sum() >= 2:
        m /= m[quiet].mean(axis=0)
    m *= 0.5
    out = np.empty_like(m)
    out[0] = m[0]
    for j in range(1, F):
        out[j] = m[j] + 0.5 * out[j - 1]
    return out


def best(f, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times) * 1000


print("numpy AMUD3_3300_minute %.1f ms" % best(spectra))

#!/usr/bin/python3
# The peer of bench/ClusterMixtureBench.cpp: the same operations on the same data with numpy
# and scipy, best of several runs, in milliseconds.
import time

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.spatial.distance import squareform


def pseudo(n, offset=0):
    s = np.sin(np.arange(offset + 1, offset + n + 1, dtype=float)) * 43758.5453
    return s - np.floor(s)


A = pseudo(500 * 200, 17).reshape(500, 200, order="F")
p = pseudo(4000, 23)
P = np.stack([p[:2000], p[2000:]], 1)
D = np.sqrt(((P[:, None, :] - P[None, :, :]) ** 2).sum(2))
u = pseudo(200000, 31)
blob = np.arange(100000) % 8
X = np.stack([blob % 4 + 0.3 * u[:100000], blob // 4 + 0.3 * u[100000:]], 1)
L = np.floor(u[:100000] * 8).astype(int)


def best(f, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times) * 1000


def svd():
    U, s, Vt = np.linalg.svd(A, full_matrices=False)
    return U * s


def haclust():
    # The distances arrive as a square matrix, as they do for HAClust.
    return linkage(squareform(D, checks=False), method="average")


def em(iterations=10, floor=1e-4):
    n, d = X.shape
    K = 8
    R = np.zeros((n, K))
    R[np.arange(n), L] = 1

    def mstep(R):
        N = R.sum(0)
        mu = (R.T @ X) / N[:, None]
        var = np.maximum((R.T @ (X * X)) / N[:, None] - mu * mu, floor)
        return N / N.sum(), mu, var

    def estep(w, mu, var):
        logd = (np.log(w) - 0.5 * (d * np.log(2 * np.pi) + np.log(var).sum(1)))[None, :] \
            - 0.5 * (((X[:, None, :] - mu[None, :, :]) ** 2) / var[None, :, :]).sum(2)
        m = logd.max(1, keepdims=True)
        norm = m + np.log(np.exp(logd - m).sum(1, keepdims=True))
        return norm.sum(), np.exp(logd - norm)

    w, mu, var = mstep(R)
    for _ in range(iterations):
        ll, R = estep(w, mu, var)
        w, mu, var = mstep(R)
    return estep(w, mu, var)


for name, f in [("SVD_500x200", svd), ("HAClustAverage_2000", haclust), ("EM8_100k_10it", em)]:
    ms = best(f)
    extra = "  (%.1f it/s)" % (10000 / ms) if name.startswith("EM") else ""
    print("%-20s %9.3f ms%s" % (name, ms, extra))

#!/usr/bin/python3
"""Reference of MACSMMF's peak analysis for tests/scripts/numac/arraychain.qor.

    peak_reference.py MAP NU FREQUENCY

MAP is a map as the script holds it (values separated by ';', grid points with the first
coordinate running fastest, NU points per row). Prints the ten values of the analysis: the
frequency, the peak level 10 log10(h), then for the first and the second coordinate the peak
index, the -6 dB width and the side lobe's mean distance and level, as the analysis defines
them (profiles in dB, widths counted in grid steps).
"""
import sys

import numpy as np


def profile_width(v, c):
    n = len(v)
    if not 3 <= c < n - 3:
        return 0.0, 0.0, 0.0
    t = v[c] - 6
    halves, lobes = [], []

    def is_lobe(i):
        return all(v[i] >= v[j] for j in (i - 1, i - 2, i + 1, i + 2))

    # Left: the -6 dB crossing, the next descent of three values, the first local maximum.
    e = next((e for e in range(c - 1, 0, -1) if v[e] < t), None)
    if e is not None:
        halves.append(c - e)
        k = next((k for k in range(e, -1, -1) if k + 2 < n and v[k] > v[k + 1] > v[k + 2]), None)
        if k is not None and k > 2:
            i = next((i for i in range(k, 1, -1) if is_lobe(i)), None)
            if i is not None:
                lobes.append((c - i, v[i]))
    # Right: the crossing, the next rise over two values, the first local maximum.
    e = next((e for e in range(c + 1, n) if v[e] < t), None)
    if e is not None:
        halves.append(e - c)
        k = next((k for k in range(e, n) if k >= 2 and v[k] > v[k - 1] and v[k] > v[k - 2]), None)
        if k is not None:
            i = next((i for i in range(k, n - 2) if is_lobe(i)), None)
            if i is not None:
                lobes.append((i - c, v[i]))
    width = sum(halves) if len(halves) == 2 else 2 * sum(halves)
    if not lobes:
        return float(width), 0.0, 0.0
    return float(width), float(np.mean([d for d, _ in lobes])), float(np.mean([l for _, l in lobes]))


def analyse(h, nu, frequency):
    h = np.asarray(h, dtype=float)
    d = int(np.argmax(h))
    r, c = divmod(d, nu)
    nv = len(h) // nu
    grid = h.reshape(nv, nu)
    first = profile_width(10 * np.log10(grid[r, :]), c)
    second = profile_width(10 * np.log10(grid[:, c]), r)
    return [frequency, 10 * np.log10(h[d]), c, *first, r, *second]


if __name__ == "__main__":
    values = [float(x) for x in sys.argv[1].split(";")]
    print(";".join(repr(float(x)) for x in analyse(values, int(sys.argv[2]), float(sys.argv[3]))))

#!/usr/bin/python3
"""Fixtures and reference values of tests/scripts/atoms/descriptors.qor.

    descriptors_data.py FOLDER      writes the float WAVE files the script reads
    descriptors_data.py --expected  prints the reference values pasted into the script

Every file is made from a seeded generator, so both calls agree. Spectra are stored as
consecutive frames of one mono float file (one frame per step), read back by ASIGIN.
The references follow the measures' definitions with numpy, independently of the program.
"""
import sys

import numpy as np
import scipy.io.wavfile as wavfile

RATE = 8000


def ana_spectra():
    """Eight amplitude spectra of 32 bins; step 6 lies below 3 dB re AREF, step 7 below 1 in all (level 0 dB)."""
    rng = np.random.default_rng(11)
    aref = 0.01
    s = aref * 10 ** (rng.uniform(-10, 40, size=(8, 32)) / 20)
    s[6] = aref * 10 ** (rng.uniform(-5, 2.9, size=32) / 20)
    s[7] = aref * 10 ** (rng.uniform(-40, -15, size=32) / 20)
    return s.astype(np.float32)


def ana2_levels():
    """Twelve level spectra (dB) of 40 bins for X and for A."""
    rng = np.random.default_rng(12)
    x = rng.uniform(0, 60, size=(12, 40))
    a = rng.uniform(0, 50, size=(12, 40))
    a[:, 10] += 25  # a tone in every step
    return x.astype(np.float32), a.astype(np.float32)


SEG_BINS = 64
SEG_STEPS = 1300


def seg_spectra():
    """Spectra of 64 bins every 50 ms for 65 s: a steady background (40 dB re 1), a 5 s burst
    from step 600 (60 dB more, 14 dB above that in steps 640..659) and a 2 s burst from 900."""
    rng = np.random.default_rng(13)
    s = 100 * (1 + 0.2 * rng.uniform(-1, 1, size=(SEG_STEPS, SEG_BINS)))
    s[600:700] *= 1000
    s[640:660] *= 5
    s[900:940] *= 1000
    return s.astype(np.float32)


REC_BLOCK = 400


def rec_signal(burst_first, burst_steps, blocks, seed):
    """Gaussian noise of 0.01 with a burst of 0.5 over the given blocks of 400 samples."""
    rng = np.random.default_rng(seed)
    x = 0.01 * rng.standard_normal(blocks * REC_BLOCK)
    b0 = burst_first * REC_BLOCK
    x[b0:b0 + burst_steps * REC_BLOCK] = 0.5 * rng.standard_normal(burst_steps * REC_BLOCK)
    return x.astype(np.float32)


def write_files(folder):
    wavfile.write(f"{folder}/ana.wav", RATE, ana_spectra().reshape(-1))
    x, a = ana2_levels()
    wavfile.write(f"{folder}/ana2x.wav", RATE, x.reshape(-1))
    wavfile.write(f"{folder}/ana2a.wav", RATE, a.reshape(-1))
    wavfile.write(f"{folder}/seg.wav", RATE, seg_spectra().reshape(-1))
    wavfile.write(f"{folder}/rec.wav", RATE, rec_signal(40, 20, 130, 14))
    wavfile.write(f"{folder}/recpre.wav", RATE, rec_signal(12, 20, 160, 15))


# ---- references --------------------------------------------------------------------------

def quantile(x, q):
    """The quantile at position a = N q of the sorted values, linear between neighbours."""
    s = np.sort(np.asarray(x, dtype=float))
    n = len(s)
    a = n * q
    i = int(np.floor(a))
    if i < 0:
        return s[0]
    if i < n - 1:
        return s[i] + (a - i) * (s[i + 1] - s[i])
    return s[n - 1]


def centroid(weights, f):
    w = np.where(weights > 0, weights, 0)
    s = w.sum()
    if s <= 0:
        return 0.0, 0.0, 0.0
    c = (w * f).sum() / s
    sd = np.sqrt((w * (f - c) ** 2).sum() / s)
    skew = (w * (f - c) ** 3).sum() / s / sd ** 3 if sd > 0 else 0.0
    return c, sd / c, skew


def slope(f, y):
    return -1000 * np.polyfit(f, y, 1)[0]


# Constants at SPU inputs arrive as single-precision numbers.
AREF = float(np.float32(0.01))


def a_weighting(f):
    """The A-weighting curve of IEC 61672 as an amplitude factor, 0 dB at 1 kHz."""
    def ra(f):
        f2 = np.asarray(f, dtype=float) ** 2
        return 12194.0 ** 2 * f2 ** 2 / ((f2 + 20.6 ** 2) * np.sqrt((f2 + 107.7 ** 2) * (f2 + 737.9 ** 2))
                                         * (f2 + 12194.0 ** 2))
    return ra(f) / ra(1000.0)


def ana1_expected(aref=AREF, a0=3.0, df=100.0, fmin=300.0, fmax=2500.0, weighted=False):
    spectra = ana_spectra().astype(float)
    kmin, kmax = int(fmin / df + 0.5), int(fmax / df + 0.5)
    f = df * np.arange(kmin, kmax + 1)
    gain = a_weighting(f) if weighted else np.ones_like(f)
    rows, prev = [], None
    for a in spectra:
        w = a[kmin:kmax + 1] * gain / aref
        level = 10 * np.log10(max((w ** 2).sum(), 1))
        d = np.where(w > 1, 20 * np.log10(np.maximum(w, 1e-300)), 0)
        corr = 0.0
        if prev is not None and d.std() > 0 and prev.std() > 0:
            corr = np.corrcoef(d, prev)[0, 1]
        c, rel, skew = centroid(d - a0, f)
        rows.append([level, c, rel, skew, corr, slope(f, d)])
        prev = d
    return rows


def ana3_expected(aref=AREF, l0=20.0, df=100.0, fmin=300.0, fmax=2500.0):
    spectra = ana_spectra().astype(float)
    kmin, kmax = int(fmin / df + 0.5), int(fmax / df + 0.5)
    f = df * np.arange(kmin, kmax + 1)
    rows = []
    for a in spectra:
        w = a[kmin:kmax + 1]
        c1, s1, _ = centroid(w, f)
        d = 20 * np.log10(w) - 20 * np.log10(aref)
        c2, s2, _ = centroid(d - l0, f)
        rows.append([(w ** 2).sum(), c1, s1, c2, s2, slope(f, d)])
    return rows


def ramp(x, lo, hi):
    t = abs(np.tan((2 * 0.05 - 1) * np.pi / 2))
    return 0.5 * (1 + np.arctan(t * (2 * (x - lo) / (hi - lo) - 1)) / (np.pi / 2))


def ana2_expected(params, steps):
    """Entries (means of the five measures and the score) and the final T."""
    x_all, a_all = ana2_levels()
    p = list(params)
    p1 = p[1]
    thr = 10 ** (p[2] / 20)
    skip = max(2, int(p[3] / p1)) if len(p) > 3 else 2
    rows = max(2, int(p[4] / p1)) if len(p) > 4 else 2
    get = lambda k: p[k] if k < len(p) else 0.0
    ranges = []
    for r in range(5):
        lo, hi, on = get(5 + 3 * r), get(6 + 3 * r), get(7 + 3 * r)
        ranges.append((lo, hi, on > 0 and lo < hi))
    limit = p[20] if len(p) > 20 and 1 <= p[20] <= 99 else 50
    ring, entries, t = [], [], 0.0
    for step in range(skip, steps):
        x = x_all[step].astype(float)
        a = 10 ** (a_all[step].astype(float) / 20)
        n = len(a)
        s = a.sum()
        m = s / n
        var = ((a - m) ** 2).mean()
        o = a[a > m + 2 * np.sqrt(var)].sum()
        k, i = 0.0, 2
        while i < n - 2:
            if a[i] > thr and a[i - 1] > a[i - 2] and a[i] >= a[i - 1] and a[i] >= a[i + 1] and a[i + 1] > a[i + 2]:
                k += a[i - 1] + a[i] + a[i + 1]
                i += 2
            i += 1
        desc = np.sort(a)[::-1]
        cum = np.cumsum(desc)
        c = int(np.argmax(cum >= 0.9 * s))
        frac = (c + 1 + (0.9 * s - cum[c]) / desc[c]) / n
        ring.append([20 * np.log10((10 ** (x / 20)).sum()), 100 * o / s, 100 * k / s, 10 * np.log10(var),
                     100 * (1 - frac)])
        if len(ring) < rows:
            continue
        m0, m1, m2, m3, m4 = np.mean(ring[-rows:], axis=0)

        def pair(xa, ra, xb, rb):
            if ra[2] and rb[2]:
                return np.sqrt(ramp(xb, rb[0], rb[1]) * ramp(xa, ra[0], ra[1]))
            if ra[2]:
                return ramp(xa, ra[0], ra[1])
            if rb[2]:
                return ramp(xb, rb[0], rb[1])
            return 1.0
        prod = pair(m0, ranges[0], m3, ranges[1]) * pair(m1, ranges[2], m2, ranges[3])
        prod *= ramp(m4, ranges[4][0], ranges[4][1]) if ranges[4][2] else 1.0
        score = 0.0 if prod <= 0 else (100.0 if prod > 1 else 100 * np.sqrt(prod))
        entries.append([m0, m1, m2, m3, m4, score])
        if score > limit:
            t += p1
    return entries, t


def seg_expected(dt=0.05):
    """The segment of the first burst from the detector's closed form (see the script)."""
    s = seg_spectra().astype(float)[:, :31]  # FMAX 3000 Hz at DF 100 Hz: bins 0 .. 30
    power = np.maximum((s ** 2).sum(axis=1), 1)
    db = np.where(s > 1, 20 * np.log10(s), 0)
    q = np.array([max(quantile(row, 0.75), 0) for row in db])
    start, length = 618, 63
    ring = range(418, 618)  # the last 200 background updates before the event
    background = quantile(power[list(ring)], 1 - 0.95)
    spectral = q[list(ring)].mean()
    h = power[start:start + length]
    q05, q95, q99 = (quantile(h, v) for v in (0.05, 0.95, 0.99))
    idx = int(np.argmax(h))
    thr = q99 / 10
    first = idx
    while first > 0 and h[first - 1] >= thr:
        first -= 1
    last = idx
    while last + 1 < len(h) and h[last + 1] >= thr:
        last += 1
    core = h[first:last + 1]
    return [start * dt, (start + length) * dt, length * dt, 10 * np.log10(background), spectral,
            (start + first) * dt, (start + last + 1) * dt, len(core) * dt, first * dt,
            10 * np.log10(q05), 10 * np.log10(q95), 10 * np.log10(q99), 10 * np.log10(core.mean()),
            10 * np.log10(h.mean())]


def fmt(values):
    return ";".join(repr(float(v)) for v in values)


def print_expected():
    for name, rows in (("ana1", ana1_expected()), ("ana3", ana3_expected())):
        for k in range(6):
            print(f"{name} field {k}:", fmt(r[k] for r in rows))
    weighted = ana1_expected(weighted=True)
    print("ana1 A-weighted levels:", fmt(r[0] for r in weighted[:6]))
    print("ana1 A-weighted centroids:", fmt(r[1] for r in weighted[:6]))
    params = [1, 0.1, 20, 0.2, 0.4, 40, 80, 1, 0, 0, 0, 0, 20, 1, 5, 5, 1, 0, 50, 1, 30]
    entries, t = ana2_expected(params, 12)
    for k in range(6):
        print("ana2 field", k, fmt(e[k] for e in entries))
    print("ana2 T", t)
    entries, t = ana2_expected([1, 0.1, 20], 6)
    print("ana2 short", len(entries), [e[5] for e in entries], t)
    print("seg", fmt(seg_expected()))
    x = rec_signal(40, 20, 130, 14)
    print("rec samples", repr(float(x[36 * REC_BLOCK])), repr(float(x[65 * REC_BLOCK - 1])))
    x = rec_signal(12, 20, 160, 15)
    print("recpre samples", repr(float(x[0])), repr(float(x[37 * REC_BLOCK - 1])))


if __name__ == "__main__":
    if sys.argv[1:] == ["--expected"]:
        print_expected()
    else:
        write_files(sys.argv[1])

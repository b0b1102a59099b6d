#!/usr/bin/python3
# Checks linear-prediction sequence items read back from mono float WAVE files against
# scipy.signal.lfilter: the reflection coefficients become the all-pole polynomial by the
# step-up recursion, and the excitation is built from its definition. Exit code 0 when the
# samples agree within 1e-5 of the reference's peak.
#   lpc_check.py synth FILE RATE L "k1 k2 .." "F0 per frame" "gain per frame" pulse|glottal
#   lpc_check.py noise FILE L "k1 k2 .." GAIN   (unvoiced: the inverse filter recovers the
#                                              noise generator's sequence)
#   lpc_check.py filter FILE RATE L "k1 k2 .." "gain per frame" AMPLITUDE FREQUENCY
#                                              (a sine through the lattice)
import struct
import sys

import numpy as np
from scipy.signal import lfilter

GLOTTAL = [0.0, 0.8, 0.1, -0.2, -0.05, -0.02, -0.01, 0.0]


def read(path):
    raw = open(path, "rb").read()
    at = raw.index(b"data")
    size = struct.unpack_from("<I", raw, at + 4)[0]
    return np.frombuffer(raw[at + 8:at + 8 + size], dtype="<f4").astype(float)


def numbers(text):
    return [float(v) for v in text.split()]


def polynomial(k):
    """A(z) of the reflection coefficients: A_m(z) = A_(m-1)(z) + k_m z^-m A_(m-1)(1/z)."""
    a = np.array([1.0])
    for km in k:
        a = np.append(a, 0.0)
        a = a + km * a[::-1]
    return a


def track(values, frame_length, interpolate=lambda v0, v1: True):
    """Per-sample values: each frame starts at its own value and moves linearly towards the
    next frame's; the last frame stays constant."""
    out = []
    for i, v in enumerate(values):
        step = 0.0
        if i + 1 < len(values) and interpolate(v, values[i + 1]):
            step = (values[i + 1] - v) / frame_length
        out.extend(v + j * step for j in range(frame_length))
    return np.array(out)


def pulses(rate, f0, glottal):
    """The voiced excitation: at each period's start the period is rate / F0 rounded; an
    impulse followed by the period's negative mean, or the glottal pulse."""
    e = np.zeros(len(f0))
    n = 0
    while n < len(f0):
        period = int(rate / f0[n] + 0.5)
        for p in range(min(period, len(f0) - n)):
            if glottal:
                e[n + p] = GLOTTAL[p] if p < len(GLOTTAL) else 0.0
            else:
                e[n + p] = 1.0 if p == 0 else -1.0 / (period - 1)
        n += period
    return e


def agree(got, want):
    if len(got) != len(want):
        print("length", len(got), "expected", len(want))
        return False
    err = np.max(np.abs(got - want))
    peak = np.max(np.abs(want))
    print("largest difference", err, "peak", peak)
    return peak > 0 and err <= 1e-5 * peak


def synth(path, rate, frame_length, k, f0s, gains, kind):
    f0 = track(f0s, frame_length, lambda a, b: a > 0 and b > 0)
    g = track(gains, frame_length)
    e = pulses(rate, f0, kind == "glottal")
    return agree(read(path), g * lfilter([1.0], polynomial(k), e))


def noise(path, frame_length, k, gain):
    y = read(path)
    e = lfilter(polynomial(k), [1.0], y / gain)
    seeds = (e * np.sqrt(3.0) + 0.5) * 65536.0
    whole = np.round(seeds)
    if np.max(np.abs(seeds - whole)) > 0.2:
        print("not on the generator's grid:", np.max(np.abs(seeds - whole)))
        return False
    seed = int(whole[0])
    for n in range(1, len(whole)):
        seed = (seed * 25173 + 13849) % 65536
        if seed != int(whole[n]):
            print("sample", n, "breaks the generator's sequence")
            return False
    print(len(whole), "samples follow the generator")
    return len(whole) > 0


def filtered(path, rate, frame_length, k, gains, amplitude, frequency):
    g = track(gains, frame_length)
    n = np.arange(len(g))
    x = (amplitude * np.sin(2 * np.pi * frequency * n / rate)).astype(np.float32).astype(float)
    return agree(read(path), g * lfilter([1.0], polynomial(k), x))


def main(argv):
    what = argv[1]
    if what == "synth":
        ok = synth(argv[2], float(argv[3]), int(argv[4]), numbers(argv[5]), numbers(argv[6]), numbers(argv[7]), argv[8])
    elif what == "noise":
        ok = noise(argv[2], int(argv[3]), numbers(argv[4]), float(argv[5]))
    else:
        ok = filtered(argv[2], float(argv[3]), int(argv[4]), numbers(argv[5]), numbers(argv[6]), float(argv[7]),
                      float(argv[8]))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""Checks the beam signals FASTDSBF wrote to a float WAVE file against numpy.

    beams_check.py SIGFILE SCRIPT FRAMES

SCRIPT is beamformer.qor: its microphone table (x, y, z, channel, weight) and the columns of
its input block X are read from it; the image points are its 5 x 5 grid at z = 1. With no
filters, no decimation and linear delays, beam p at row t is the sum over the microphones of
weight r/nM times the microphone's signal linearly interpolated at t - (NDEL - 1) + tau - min
floor(tau), tau = r/C SR, NDEL = max floor(tau) - min floor(tau) + 2, the block repeating
from step to step. Exit code 0 when the first FRAMES frames of every channel agree.
"""
import re
import struct
import sys

import numpy as np

SR, C = 16000.0, 343.0


def read_float_wave(path):
    raw = open(path, "rb").read()
    channels = struct.unpack_from("<H", raw, 22)[0]
    at = raw.index(b"data") + 8
    x = np.frombuffer(raw[at:at + (len(raw) - at) // (4 * channels) * 4 * channels], dtype="<f4")
    return x.reshape(-1, channels).astype(float)


def read_script(path):
    text = open(path).read()
    mic = {}
    for m, field, value in re.findall(r"^mic\[(\d+),(\w+)\] := (\S+)$", text, re.M):
        mic.setdefault(int(m), {})[field] = float(value)
    mics = [mic[m] for m in sorted(mic)]
    columns = {int(k): [float(v) for v in values.split(";")]
               for k, values in re.findall(r"^x\[\*,(\d+)\] := (\S+)$", text, re.M)}
    block = np.array([columns[k] for k in sorted(columns)]).T
    return mics, block


def beams(mics, block, frames):
    points = [(x, y, 1.0) for y in (-0.4, -0.2, 0.0, 0.2, 0.4) for x in (-0.4, -0.2, 0.0, 0.2, 0.4)]
    rows = block.shape[0]
    steps = -(-frames // rows)
    n_m = len(mics)
    tau = np.array([[np.linalg.norm(np.array([m["x"], m["y"], m["z"]]) - np.array(p)) / C * SR
                     for p in points] for m in mics])
    n0 = np.floor(tau)
    ndel = int(n0.max() - n0.min()) + 2
    out = np.zeros((frames, len(points)))
    t = np.arange(frames)
    for i, m in enumerate(mics):
        signal = np.tile(block[:, int(m["ch"]) - 1], steps)[:frames]
        for p in range(len(points)):
            r = tau[i, p] * C / SR
            g = m["w"] / n_m * r
            frac = tau[i, p] - n0[i, p]
            at = t - (ndel - 1) + int(n0[i, p] - n0.min())
            get = lambda k: np.where((k >= 0) & (k < frames), signal[np.clip(k, 0, frames - 1)], 0.0)
            out[:, p] += (1 - frac) * g * get(at) + frac * g * get(at + 1)
    return out


def main():
    sig, script, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
    got = read_float_wave(sig)
    if got.shape[0] < frames or got.shape[1] != 25:
        print(f"beams_check: {got.shape} frames x channels, expected {frames} x 25")
        return 1
    mics, block = read_script(script)
    want = beams(mics, block, frames)
    err = np.abs(got[:frames] - want).max()
    scale = np.abs(want).max()
    print(f"beams_check: largest difference {err:g} of {scale:g}")
    return 0 if scale > 0 and err <= 1e-6 * scale else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
# Fixture and numpy expectations for the spectrogram chain (SSIGIN, WINDOW Hanning without
# gain correction, SPECTRUM levels).
#   spectrogram_check.py write FILE
#       a mono 16-bit WAVE file at 16000 Hz of 12345 samples: two tones, a glide and a little
#       noise (fixed seed), so that no frame inside the file is silent
#   spectrogram_check.py frames FILE L S LFFT COUNT ROWS
#       frames of L samples whose ends step by S from S on (the first frame holds L - S zeros
#       before the first S samples), zero outside the file, as long as a frame begins inside
#       the file; each multiplied by the symmetric Hann window 0.5 - 0.5 cos(2 pi k / (L - 1))
#       and by 2 / L, transformed with LFFT points, its bins' powers as levels
#       10 log10(max(p, 2.2250738585072014e-308)). ROWS is a text file of one line per step:
#       the frame index, the sum of its levels and the sum of bin number times level. Exit 0
#       when COUNT and the rows are the frames' count, in order, and the sums agree with numpy
#       within 1e-10 of their size.
import sys
import wave

import numpy as np

RATE = 16000
SAMPLES = 12345


def write(path):
    t = np.arange(SAMPLES) / RATE
    x = 0.3 * np.sin(2 * np.pi * 440 * t) + 0.2 * np.sin(2 * np.pi * 1234.5 * t)
    x += 0.1 * np.sin(2 * np.pi * (100 + 500 * t) * t)
    x += 0.01 * np.random.default_rng(65).standard_normal(SAMPLES)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(np.round(x * 32767).astype("<i2").tobytes())


def read(path):
    with wave.open(path, "rb") as w:
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2") / 32768.0


def frames(x, length, shift):
    out = []
    end = shift
    while end - length < len(x):
        frame = np.zeros(length)
        lo, hi = max(end - length, 0), min(end, len(x))
        frame[lo - (end - length):hi - (end - length)] = x[lo:hi]
        out.append(frame)
        end += shift
    return out


def levels(frame, lfft):
    n = len(frame)
    window = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(n) / (n - 1))
    spectrum = np.fft.rfft(frame * window * (2.0 / n), lfft)
    return 10 * np.log10(np.maximum(np.abs(spectrum) ** 2, 2.2250738585072014e-308))


def main(args):
    if args[0] == "write":
        write(args[1])
        return 0
    x = read(args[1])
    length, shift, lfft, count = int(args[2]), int(args[3]), int(args[4]), int(args[5])
    rows = [[float(v) for v in line.split()] for line in open(args[6]) if line.strip()]
    expected = frames(x, length, shift)
    failed = 0
    if count != len(expected) or len(rows) != len(expected):
        print("frames: count %d and %d rows, expected %d" % (count, len(rows), len(expected)), file=sys.stderr)
        return 1
    bins = np.arange(lfft // 2 + 1)
    for i, (row, frame) in enumerate(zip(rows, expected)):
        y = levels(frame, lfft)
        want = [i, y.sum(), (bins * y).sum()]
        scale = np.abs(bins * y).sum()
        if row[0] != want[0] or abs(row[1] - want[1]) > 1e-10 * scale or abs(row[2] - want[2]) > 1e-10 * scale:
            print("frame %d: got %s, expected %s" % (i, row, want), file=sys.stderr)
            failed += 1
            if failed > 5:
                break
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

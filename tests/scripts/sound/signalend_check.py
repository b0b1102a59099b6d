#!/usr/bin/python3
# Fixtures and numpy expectations for the reading atoms at the end of a sound file. Files are
# mono float WAVE files at 16000 Hz written from this script's own formulas.
#   signalend_check.py write FILE KIND
#       halves: 1600 samples of a 0.5 sine of 500 Hz, then 1600 zeros
#       odd:    3100 samples of a decaying 700 Hz sine (not a multiple of 1600)
#       long:   16000 samples of a 440 Hz sine whose amplitude rises from 0.1 to 0.9
#   signalend_check.py frames FILE L S FRAMES ROWS RMS
#       the frames of L samples whose ends step by S (S = L: consecutive frames) from S on,
#       zero outside the file, as long as a frame begins inside the file: exit 0 when FRAMES
#       and ROWS equal their count and RMS, the running power mean of the frames' RMS values
#       (sqrt of the mean of their mean squares), is that of numpy within 1e-6.
#   signalend_check.py reversed FILE L SUM
#       exit 0 when SUM is the sum of the file's last L samples within 1e-6 (the first frame
#       of a backwards reading).
import struct
import sys

import numpy as np

RATE = 16000


def signal(kind):
    if kind == "halves":
        n = np.arange(1600)
        return np.concatenate([0.5 * np.sin(2 * np.pi * 500 * n / RATE), np.zeros(1600)])
    if kind == "odd":
        n = np.arange(3100)
        return 0.8 * np.exp(-n / 2000) * np.sin(2 * np.pi * 700 * n / RATE)
    if kind == "long":
        n = np.arange(16000)
        return (0.1 + 0.8 * n / 16000) * np.sin(2 * np.pi * 440 * n / RATE)
    raise SystemExit("unknown kind " + kind)


def write(path, samples):
    data = samples.astype("<f4").tobytes()
    fmt = struct.pack("<HHIIHH", 3, 1, RATE, RATE * 4, 4, 32)
    head = b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE"
    head += b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(head + data)


def read(path):
    raw = open(path, "rb").read()
    at = raw.index(b"data")
    size = struct.unpack_from("<I", raw, at + 4)[0]
    return np.frombuffer(raw[at + 8:at + 8 + size], dtype="<f4").astype(float)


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


def check(what, ok, got, expected):
    if not ok:
        print("%s: got %s, expected %s" % (what, got, expected), file=sys.stderr)
    return ok


def main(args):
    if args[0] == "write":
        write(args[1], signal(args[2]))
        return 0
    x = read(args[1])
    if args[0] == "frames":
        length, shift = int(args[2]), int(args[3])
        got_frames, got_rows, got_rms = int(args[4]), int(args[5]), float(args[6])
        f = frames(x, length, shift)
        rms = np.sqrt(np.mean([np.mean(frame**2) for frame in f]))
        good = check("frames", got_frames == len(f), got_frames, len(f))
        good = check("rows", got_rows == len(f), got_rows, len(f)) and good
        good = check("rms", abs(got_rms - rms) <= 1e-6, got_rms, rms) and good
        return 0 if good else 1
    if args[0] == "reversed":
        expected = np.sum(x[-int(args[2]):])
        return 0 if check("sum", abs(float(args[3]) - expected) <= 1e-6, args[3], expected) else 1
    raise SystemExit("unknown mode " + args[0])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

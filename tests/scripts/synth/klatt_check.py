#!/usr/bin/python3
# Checks KLATTSYN's sound files against independent analyses; exit code 0 when all hold.
#   klatt_check.py pitch FILE LAG       the autocorrelation's peak (lags 20 ... 400) at LAG
#   klatt_check.py formants FILE F1 F2 F3   Praat's burg formants within 5 %
#   klatt_check.py flat FILE            no formant peaks: the smoothed spectrum follows the
#                                       noise's own shape within 3 dB
import subprocess
import sys
import tempfile
import os
import struct

import numpy as np
from scipy.io import wavfile


def read(path):
    """The rate and samples of a mono float WAVE file; a file still open for writing may not
    have its data size in the header yet, so the data run to the end of the file."""
    raw = open(path, "rb").read()
    rate = struct.unpack_from("<I", raw, 24)[0]
    at = raw.index(b"data") + 8
    x = np.frombuffer(raw[at:at + (len(raw) - at) // 4 * 4], dtype="<f4")
    return rate, x.astype(float)


def write(path, rate, x):
    wavfile.write(path, rate, np.asarray(x, dtype=np.float32))


def pitch(path, lag):
    _, x = read(path)
    x = x[len(x) // 4:]
    x = x - x.mean()
    r = np.correlate(x, x, mode="full")[len(x) - 1:]
    peak = 20 + int(np.argmax(r[20:401]))
    print("autocorrelation peak at lag", peak)
    return peak == lag


def formants(path, expected):
    script = """form f
  sentence file
endform
s = Read from file: file$
f = To Formant (burg): 0, 5, 5000, 0.025, 50
for i to 3
  v = Get mean: i, 0.2, 0.9, "hertz"
  appendInfoLine: v
endfor
"""
    with tempfile.NamedTemporaryFile("w", suffix=".praat", delete=False) as f:
        f.write(script)
        name = f.name
    try:
        rate, x = read(path)
        copy = name + ".wav"
        write(copy, rate, x)
        out = subprocess.run(["praat", "--run", name, copy], capture_output=True, text=True, check=True).stdout
    finally:
        os.unlink(name)
        if os.path.exists(name + ".wav"):
            os.unlink(name + ".wav")
    got = [float(v) for v in out.split()]
    print("Praat formants", got, "expected", expected)
    return all(abs(g - e) <= 0.05 * e for g, e in zip(got, expected))


def flat(path):
    rate, x = read(path)
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)))) ** 2
    # Smoothed over 200 Hz bands between 300 Hz and 0.4 of the rate.
    hz = rate / len(x)
    band = int(200 / hz)
    # The shape frication noise has without formants: the noise's one-pole colouring
    # 1 / (1 - 0.75 z^-1) and the output low-pass, a resonator at 0 Hz with bandwidth rate/2.
    w = 2 * np.pi * np.arange(len(spectrum)) / len(x)
    z = np.exp(-1j * w)
    r = np.exp(-np.pi * (rate // 2) / rate)
    b, c = 2 * r, -r * r
    shape = np.abs(1 / (1 - 0.75 * z)) ** 2 * np.abs((1 - b - c) / (1 - b * z - c * z * z)) ** 2
    levels = []
    for lo in np.arange(int(300 / hz), int(0.4 * rate / hz) - band, band):
        levels.append(10 * np.log10(spectrum[lo:lo + band].mean() / shape[lo:lo + band].mean()))
    spread = max(levels) - min(levels)
    print("band level spread %.2f dB" % spread)
    return spread < 3


ok = False
if sys.argv[1] == "pitch":
    ok = pitch(sys.argv[2], int(sys.argv[3]))
elif sys.argv[1] == "formants":
    ok = formants(sys.argv[2], [float(v) for v in sys.argv[3:6]])
elif sys.argv[1] == "flat":
    ok = flat(sys.argv[2])
sys.exit(0 if ok else 1)

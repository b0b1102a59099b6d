#!/usr/bin/python3
"""Writes DIR/vowel16.wav: 10 minutes of 16 kHz 16-bit audio, 120 Hz pulses through resonators
at 700, 1220 and 2600 Hz (bandwidths 80, 90, 120 Hz), scaled to half of full scale.

    vowel.py DIR
"""
import math
import sys
import wave

import numpy as np
import scipy.signal as ss

fs, n = 16000, 600 * 16000
x = np.zeros(n)
x[:: round(fs / 120)] = 1.0
for f, b in ((700, 80), (1220, 90), (2600, 120)):
    r = math.exp(-math.pi * b / fs)
    x = ss.lfilter([1.0], [1.0, -2 * r * math.cos(2 * math.pi * f / fs), r * r], x)
x = 0.5 * x / np.max(np.abs(x))
with wave.open(sys.argv[1] + "/vowel16.wav", "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(fs)
    w.writeframes((x * 32767).astype("<i2").tobytes())

# The peer of bench/speed/fft.sh: numpy.fft.rfft over the same 100,000 frames of 1,024 points
# as bench/speed/fft.qor, each frame contiguous (numpy at its best). Prints the best of three
# runs in milliseconds and the same check value (the sum of the squared real and imaginary
# parts).
import time
import numpy as np

i = np.arange(1, 1025, dtype=float)[None, :]
j = np.arange(1, 100001, dtype=float)[:, None]
x = np.sin(0.001 * (j * i))
best = float("inf")
for _ in range(3):
    t = time.perf_counter()
    y = np.fft.rfft(x, axis=1)
    best = min(best, time.perf_counter() - t)
print("%.1f %.17g" % (best * 1000, float(np.sum(y.real**2 + y.imag**2))))

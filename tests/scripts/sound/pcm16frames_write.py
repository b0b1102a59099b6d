#!/usr/bin/python3
# A 16-bit WAVE file of 1000 frames at 8000 Hz for pcm16frames.qor, samples exact in 16 bits:
# channel 1 holds (i - 500) / 1024 at frame i, a second channel -(i - 500) / 2048.
#   pcm16frames_write.py FILE CHANNELS
import struct
import sys

path, channels = sys.argv[1], int(sys.argv[2])
rate = 8000
values = []
for i in range(1000):
    values.append((i - 500) * 32)
    if channels == 2:
        values.append(-(i - 500) * 16)
data = struct.pack("<%dh" % len(values), *values)
fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * 2 * channels, 2 * channels, 16)
head = b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE"
head += b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data))
with open(path, "wb") as f:
    f.write(head + data)

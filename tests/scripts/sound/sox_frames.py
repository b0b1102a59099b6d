#!/usr/bin/python3
# Reads a 16-bit sound file with SoX (`sox FILE -t dat -`) and compares its samples, frame by
# frame, with the whole numbers given (each the sample times 32768). Exit code 0 when every
# sample agrees and the file has exactly that many; otherwise the first differences are
# printed and the exit code is 1.
#   sox_frames.py FILE CHANNELS "s1 s2 ..."   (samples in frame order, channels interleaved)
import subprocess
import sys

path, channels = sys.argv[1], int(sys.argv[2])
expected = [int(v) for v in " ".join(sys.argv[3:]).split()]
out = subprocess.run(["sox", path, "-t", "dat", "-"], check=True, capture_output=True, text=True).stdout
got = []
for line in out.splitlines():
    if line.lstrip().startswith(";"):
        continue
    words = line.split()
    if len(words) != channels + 1:
        print(f"a line of {len(words)} words: {line!r}")
        sys.exit(1)
    got.extend(round(float(w) * 32768) for w in words[1:])
wrong = [(i // channels, i % channels + 1, g, e) for i, (g, e) in enumerate(zip(got, expected)) if g != e]
if len(got) != len(expected) or wrong:
    print(f"{len(got)} samples, {len(expected)} expected")
    for frame, channel, g, e in wrong[:10]:
        print(f"frame {frame} channel {channel}: {g}, expected {e}")
    sys.exit(1)

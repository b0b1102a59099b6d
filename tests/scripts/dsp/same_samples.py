#!/usr/bin/python3
"""same_samples.py A B N: exit 0 when the first N samples of the FLOAT Wave files A and B, as
they lie on disk, agree within 1e-6 (A may hold more); 7 otherwise."""
import array
import sys


def samples(path):
    data = open(path, "rb").read()
    start = data.find(b"data") + 8
    values = array.array("f")
    values.frombytes(data[start:start + (len(data) - start) // 4 * 4])
    return values


a, b, n = samples(sys.argv[1]), samples(sys.argv[2]), int(sys.argv[3])
same = len(a) >= n and len(b) >= n and all(abs(x - y) < 1e-6 for x, y in zip(a[:n], b[:n]))
sys.exit(0 if same else 7)

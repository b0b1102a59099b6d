#!/usr/bin/python3
# Wave files with something wrong in them, written from this script's own bytes, and what SoX
# makes of the one that is cut short.
#   wavecut_files.py FOLDER
#       cut.wav:      mono PCM16 at 8000 Hz whose data chunk announces 16000 frames while the
#                     file holds 8000: frame i is (i % 100) * 100
#       noriff.wav:   a text file
#       nodata.wav:   RIFF and fmt chunk, no data chunk
#       format.wav:   format code 85 (MPEG layer 3) in the fmt chunk
#       nochan.wav:   zero channels in the fmt chunk
#       sox.txt:      one line: the frames SoX says the header of cut.wav announces (soxi -s),
#                     then the frames it reads from it
import os
import struct
import subprocess
import sys


def fmt(tag=1, channels=1, rate=8000, bits=16):
    block = channels * bits // 8
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    return b"fmt " + struct.pack("<I", len(body)) + body


def riff(chunks):
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def data(samples, announced_frames=None):
    raw = struct.pack("<%dh" % len(samples), *samples)
    size = len(raw) if announced_frames is None else 2 * announced_frames
    return b"data" + struct.pack("<I", size) + raw


def main(folder):
    samples = [(i % 100) * 100 for i in range(8000)]
    files = {
        "cut.wav": riff(fmt() + data(samples, 16000)),
        "noriff.wav": b"this is no sound file\n",
        "nodata.wav": riff(fmt()),
        "format.wav": riff(fmt(tag=85) + data(samples[:10])),
        "nochan.wav": riff(fmt(channels=0) + data(samples[:10])),
    }
    for name, content in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    cut = os.path.join(folder, "cut.wav")
    announced = int(subprocess.run(["soxi", "-s", cut], check=True, capture_output=True, text=True).stdout)
    raw = subprocess.run(["sox", cut, "-t", "raw", "-"], check=True, capture_output=True).stdout
    with open(os.path.join(folder, "sox.txt"), "w") as f:
        f.write("%d %d\n" % (announced, len(raw) // 2))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

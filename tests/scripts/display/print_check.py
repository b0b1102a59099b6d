#!/usr/bin/python3
"""Checks a file the DISPLAY keyword Print wrote.

Usage: print_check.py png FILE WIDTH HEIGHT   (a PNG image of that size)
       print_check.py pdf FILE TEXT           (a PDF whose text, by pdftotext, holds TEXT)
Exits 0 when the file passes, 1 with a line beginning "FAIL" when it does not.
"""
import struct
import subprocess
import sys


def main():
    kind, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    if kind == "png":
        size = (int(sys.argv[3]), int(sys.argv[4]))
        if data[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", data[16:24]) != size:
            print("FAIL %s is no PNG of %dx%d" % (path, size[0], size[1]))
            return 1
        return 0
    text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True).stdout
    if not data.startswith(b"%PDF-") or sys.argv[3] not in text:
        print("FAIL %s: no %r in %r" % (path, sys.argv[3], text))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

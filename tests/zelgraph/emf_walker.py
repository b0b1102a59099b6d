#!/usr/bin/python3
"""Walks an enhanced metafile by the published record layout and prints what it found.

Usage: emf_walker.py FILE WIDTH HEIGHT
Checks: the header record (type 1) comes first with the " EMF" signature at byte 40, bounds
0, 0, WIDTH - 1, HEIGHT - 1, the file size and record count the header states; every record
is at least 8 bytes long and a multiple of 4; the last record is EOF (14) and ends at the
file's end. Prints "OK", then each text of an EXTTEXTOUTW record on a line of its own.
"""
import struct
import sys

EMR_HEADER, EMR_EOF, EMR_EXTTEXTOUTW = 1, 14, 84


def fail(message):
    print("FAIL " + message)
    sys.exit(1)


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    data = open(path, "rb").read()
    if len(data) < 88:
        fail("too short")
    rtype, rsize = struct.unpack_from("<II", data, 0)
    if rtype != EMR_HEADER:
        fail("first record %d" % rtype)
    if data[40:44] != b" EMF":
        fail("signature %r" % data[40:44])
    bounds = struct.unpack_from("<iiii", data, 8)
    if bounds != (0, 0, width - 1, height - 1):
        fail("bounds %r" % (bounds,))
    frame = struct.unpack_from("<iiii", data, 24)
    if frame[0] != 0 or frame[1] != 0 or frame[2] <= 0 or frame[3] <= 0:
        fail("frame %r" % (frame,))
    nbytes, nrecords = struct.unpack_from("<II", data, 48)
    if nbytes != len(data):
        fail("header says %d bytes, file has %d" % (nbytes, len(data)))
    ndesc, offdesc = struct.unpack_from("<II", data, 60)
    desc = data[offdesc:offdesc + 2 * ndesc].decode("utf-16-le").split("\0")
    if desc[:2] != ["QOr", "Graphics Export"]:
        fail("description %r" % desc)
    texts = []
    offset, count, last = 0, 0, None
    while offset < len(data):
        rtype, rsize = struct.unpack_from("<II", data, offset)
        if rsize < 8 or rsize % 4 or offset + rsize > len(data):
            fail("record %d at %d has size %d" % (rtype, offset, rsize))
        if rtype == EMR_EXTTEXTOUTW:
            nchars, offstring = struct.unpack_from("<II", data, offset + 44)
            raw = data[offset + offstring:offset + offstring + 2 * nchars]
            texts.append(raw.decode("utf-16-le"))
        last = rtype
        count += 1
        offset += rsize
        if rtype == EMR_EOF:
            break
    if last != EMR_EOF or offset != len(data):
        fail("records end with %r at %d of %d" % (last, offset, len(data)))
    if count != nrecords:
        fail("header says %d records, found %d" % (nrecords, count))
    print("OK")
    for text in texts:
        print(text)


main()

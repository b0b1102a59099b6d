#!/usr/bin/python3
"""Walks an enhanced metafile by the published record layout and prints what it found.

Usage: emf_walker.py FILE WIDTH HEIGHT
Checks: the header record (type 1) comes first with the " EMF" signature at byte 40, bounds
0, 0, WIDTH - 1, HEIGHT - 1, the file size and record count the header states; every record
is at least 8 bytes long and a multiple of 4; the last record is EOF (14) and ends at the
file's end; a clip region record (EXTSELECTCLIPRGN) holds either no region data (the clip
is reset, mode RGN_COPY) or a rectangle region whose header states its count and size, whose
rectangles are not empty and lie within its bounds. Prints "OK", then each text of an
EXTTEXTOUTW record on a line of its own, and each clip region as "CLIP" and its rectangles
"l t r b" (right and bottom exclusive) separated by ";", or "CLIP none".
"""
import struct
import sys

EMR_HEADER, EMR_EOF, EMR_EXTSELECTCLIPRGN, EMR_EXTTEXTOUTW = 1, 14, 75, 84
RGN_AND, RGN_COPY = 1, 5


def clip_region(data, offset, rsize):
    """The text of a clip region record."""
    cb, mode = struct.unpack_from("<II", data, offset + 8)
    if cb + 16 > rsize or not RGN_AND <= mode <= RGN_COPY:
        fail("clip record at %d: %d region bytes, mode %d" % (offset, cb, mode))
    if cb == 0:
        if mode != RGN_COPY:
            fail("clip reset at %d with mode %d" % (offset, mode))
        return "CLIP none"
    size, kind, count, rgnsize = struct.unpack_from("<IIII", data, offset + 16)
    bounds = struct.unpack_from("<iiii", data, offset + 32)
    if size != 32 or kind != 1 or rgnsize != 16 * count or cb != 32 + 16 * count:
        fail("clip region header at %d: %r" % (offset, (size, kind, count, rgnsize, cb)))
    rects = []
    for i in range(count):
        l, t, r, b = struct.unpack_from("<iiii", data, offset + 48 + 16 * i)
        if l >= r or t >= b or l < bounds[0] or t < bounds[1] or r > bounds[2] or b > bounds[3]:
            fail("clip rectangle %r outside %r" % ((l, t, r, b), bounds))
        rects.append("%d %d %d %d" % (l, t, r, b))
    return "CLIP " + ";".join(rects)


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
        elif rtype == EMR_EXTSELECTCLIPRGN:
            texts.append(clip_region(data, offset, rsize))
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

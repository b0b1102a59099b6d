#!/usr/bin/python3
"""Byte checks of what file items write: runs qor on file_bytes.qor with a folder of
fixtures and compares the files it wrote with bytes built here."""
import os
import struct
import subprocess
import sys
import tempfile

QOR, SCRIPT = sys.argv[1], sys.argv[2]
LINES = "h\u00e9llo\r\nw\u00f6rld"


def fixtures(d):
    def put(name, data):
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)

    put("in_utf8bom.txt", b"\xef\xbb\xbf" + LINES.encode("utf-8"))
    put("in_utf16le.txt", b"\xff\xfe" + LINES.encode("utf-16-le"))
    put("in_utf16be.txt", b"\xfe\xff" + LINES.encode("utf-16-be"))
    put("in_1252.txt", LINES.encode("cp1252"))
    put("sect.ini", b"; preamble\r\n// comment line\r\n[Keep]\r\n// keep this comment\r\n"
        b"k = 1  /* inline */\r\n\r\n[Change]\r\nold=1\r\n[Tail]\r\nt=1\r\n")
    put("in_1252.xml", '<?xml version="1.0" encoding="windows-1252"?>\r\n<r a="\u00e9">\u20ac</r>\r\n'
        .encode("cp1252"))
    put("in_iso.xml", '<?xml version="1.0" encoding="ISO-8859-1"?><r>\u00e9</r>'.encode("latin-1"))
    put("in_utf16.xml", b"\xff\xfe" + '<?xml version="1.0" encoding="UTF-16"?><r>\u2642</r>'
        .encode("utf-16-le"))


def expected():
    header = lambda code, values, records: struct.pack("<Iii", code, values, records)
    return {
        "out_read.txt": ("h\u00e9llo\r\nw\u00f6rld\r\n" * 4).encode("utf-8"),
        "out_1252.txt": b"caf\xe9\r\n",
        "out_switch.txt": b"\xef\xbb\xbf" + "caf\u00e9\r\n\u2192 done\r\n".encode("utf-8"),
        "out_utf8.txt": "caf\u00e9\r\n".encode("utf-8"),
        "sect.ini": b"; preamble\r\n// comment line\r\n[Keep]\r\n// keep this comment\r\n"
        b"k = 1  /* inline */\r\n\r\n[Tail]\r\nt=1\r\n[Change]\r\nnew=2\r\n",
        "out_blocks.bin": header(0x102, 2, 3) + struct.pack("<6h", 1, 2, 32767, -32768, -3, 3)
        + header(0x408, 2, 1) + struct.pack("<2d", 0.5, -2),
        "out_grow.gdx": header(0x102, 1, 2) + struct.pack("<2h", 7, -7),
        "out_1252.xml": '<?xml version="1.0" encoding="windows-1252"?>\r\n<r a="\u00e9">\u20ac</r>\r\n'
        .encode("cp1252"),
        "out_iso.xml": '<?xml version="1.0" encoding="UTF-8"?><r>\u00e9</r>'.encode("utf-8"),
        "out_utf16.xml": '<?xml version="1.0" encoding="UTF-8"?><r>\u2642</r>'.encode("utf-8"),
    }


def main():
    failures = 0
    with tempfile.TemporaryDirectory(prefix="qor_file_bytes_") as d:
        fixtures(d)
        run = subprocess.run([QOR, "-platform", "offscreen", SCRIPT, d], capture_output=True,
                             text=True, errors="replace", timeout=100,
                             env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        out = run.stdout + run.stderr
        if run.returncode != 0 or "\nFAIL" in "\n" + out or "PASS:" not in out:
            print(out)
            print("FAIL: the script did not pass (status %d)" % run.returncode)
            return 1
        for name, want in expected().items():
            path = os.path.join(d, name)
            got = open(path, "rb").read() if os.path.exists(path) else None
            if got != want:
                print("FAIL: %s\n  got      %r\n  expected %r" % (name, got, want))
                failures += 1
            else:
                print("ok: %s" % name)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

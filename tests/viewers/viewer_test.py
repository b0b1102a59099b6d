#!/usr/bin/python3
# Both viewers under Xvfb, driven over loopback TCP as the main program drives them: the
# window geometry ("getwindow"), a moved source ("setsourcepos") or new tract radii (a numeric
# frame), a read-back of the X server's framebuffer showing that the scene changed, and the
# end by "exit". Usage: viewer_test.py BINDIR tembrix|Pelko
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 400, 600


def text_frame(text):
    body = text.encode("ascii") + b"\0"
    return b"qor\0" + struct.pack("<iii", 16 + len(body), 2, 1) + body


def numeric_frame(values):
    return b"qor\0" + struct.pack("<iiii", 20 + 8 * len(values), 1, len(values), 1) + \
        struct.pack("<%dd" % len(values), *values)


def read_frame(conn):
    head = b""
    while len(head) < 8:
        chunk = conn.recv(8 - len(head))
        if not chunk:
            raise EOFError("viewer closed")
        head += chunk
    total = struct.unpack("<i", head[4:8])[0]
    rest = b""
    while len(rest) < total - 8:
        rest += conn.recv(total - 8 - len(rest))
    frame = head + rest
    return frame[16:frame.index(b"\0", 16)].decode("ascii")


def framebuffer(path):
    """The screen's pixels from Xvfb's XWD framebuffer file."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, ncolors, bytes_per_line, height = fields[0], fields[19], fields[12], fields[5]
    start = header_size + 12 * ncolors
    return data[start:start + bytes_per_line * height], bytes_per_line


def changed_pixels(a, b):
    return sum(1 for i in range(0, min(len(a), len(b)), 4) if a[i:i + 3] != b[i:i + 3])


def listening_address(port):
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            local, state = line.split()[1], line.split()[3]
            address, p = local.split(":")
            if int(p, 16) == port and state == "0A":
                return address
    return None


def connect(port, deadline):
    while time.time() < deadline:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=10)
        except OSError:
            time.sleep(0.1)
    raise TimeoutError("viewer does not listen")


def main():
    bindir, viewer = sys.argv[1], sys.argv[2]
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)
            print("FAIL: " + what, flush=True)

    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1] if s.getsockname()[1] >= 2000 else 47123
    s.close()
    fbdir = tempfile.mkdtemp()
    args = [os.path.join(bindir, viewer), "port=%d" % port, "width=%d" % WIDTH, "height=%d" % HEIGHT,
            "xOrigin=0", "yOrigin=0"]
    if viewer == "Pelko":
        args.append("ups=30")
    process = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 800x800x24 -fbdir " + fbdir] + args,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               env=dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1"))
    try:
        conn = connect(port, time.time() + 30)
        check(listening_address(port) == "0100007F", "the viewer listens on 127.0.0.1 only")
        conn.sendall(text_frame("getwindow"))
        reply = read_frame(conn)
        words = reply.split()
        check(words[0] == "window" and words[3:] == [str(WIDTH), str(HEIGHT)], "getwindow answers %r" % reply)
        time.sleep(1.0)
        screen = os.path.join(fbdir, "Xvfb_screen0")
        before, _ = framebuffer(screen)
        if viewer == "tembrix":
            conn.sendall(text_frame("setsourcepos 120 40 20"))
        else:
            conn.sendall(numeric_frame([1.0 + 6.0 * abs(((i % 10) - 5) / 5.0) for i in range(30)]))
        # A second getwindow is answered after the first message was handled.
        conn.sendall(text_frame("GETWINDOW"))
        check(read_frame(conn).startswith("window"), "a later getwindow in upper case is answered")
        time.sleep(1.0)
        after, _ = framebuffer(screen)
        changed = changed_pixels(before, after)
        check(changed > 200, "the scene changed on screen (%d pixels differ)" % changed)
        # A second client may come and go without ending the viewer.
        other = socket.create_connection(("127.0.0.1", port), timeout=10)
        other.sendall(text_frame("getwindow"))
        other.close()
        time.sleep(0.3)
        check(process.poll() is None, "another client's close leaves the viewer running")
        conn.sendall(text_frame("exit"))
        code = process.wait(timeout=20)
        check(code == 0, "exit ends the viewer with code 0 (got %s)" % code)
    except Exception as e:
        check(False, "driver: %r" % e)
    finally:
        if process.poll() is None:
            process.kill()
        out = process.communicate()[0]
        print(out)
    if not failures:
        print("PASS: %s" % viewer)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
# The viewers read their data files from the folder they are started in, and the installed
# copies beside the program only for the files that folder does not have. Each case starts a
# viewer under Xvfb in a folder of its own:
# - a folder without data files: the viewer comes up on the installed copies;
# - a folder with an unreadable data file: the viewer reads that one, and ends with -1;
# - Pelko in a folder with a tract.txt of its own (a straight upright centre line): the tube is
#   drawn where that line lies. Where is worked out here from the scene's set-up (the eye
#   centred over the line 50 units in front of it, the scene turned by -20 degrees about x and
#   -110 degrees about z, a 50-degree perspective), not from the viewer's pictures.
# Usage: viewer_files_test.py BINDIR
import math
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_test import connect, read_frame, text_frame  # noqa: E402

WIDTH, HEIGHT = 400, 600
SEGMENTS = 30


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port if port >= 2000 else 47123


def screen_pixels(path):
    """(width, height, pixel(x, y) -> (r, g, b)) of Xvfb's XWD framebuffer file."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    start = header_size + 12 * ncolors
    step = bits // 8

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    def pixel(x, y):
        at = start + y * bytes_per_line + x * step
        value = int.from_bytes(data[at:at + step], "little" if byte_order == 0 else "big")
        return tuple(channel(value, m) for m in masks)

    return width, height, pixel


class Viewer:
    """A viewer under Xvfb, started in folder."""

    def __init__(self, bindir, name, folder, extra=()):
        self.port = free_port()
        self.fbdir = tempfile.mkdtemp()
        args = [os.path.join(bindir, name), "port=%d" % self.port, "width=%d" % WIDTH,
                "height=%d" % HEIGHT, "xOrigin=0", "yOrigin=0"] + list(extra)
        self.process = subprocess.Popen(
            ["xvfb-run", "-a", "-s", "-screen 0 800x800x24 -fbdir " + self.fbdir] + args, cwd=folder,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
            env=dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1"))
        self.conn = None

    def come_up(self, deadline):
        """True once the viewer answers on its port; False when it ended first."""
        while time.time() < deadline:
            if self.process.poll() is not None:
                return False
            try:
                self.conn = socket.create_connection(("127.0.0.1", self.port), timeout=10)
                return True
            except OSError:
                time.sleep(0.1)
        raise TimeoutError("the viewer neither listens nor ends")

    def ask(self, text):
        self.conn.sendall(text_frame(text))
        return read_frame(self.conn)

    def screen(self):
        return screen_pixels(os.path.join(self.fbdir, "Xvfb_screen0"))

    def end(self):
        if self.conn is not None:
            try:
                self.conn.sendall(text_frame("exit"))
            except OSError:
                pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
        output = self.process.communicate()[0]
        shutil.rmtree(self.fbdir, ignore_errors=True)
        return output


def rotate_scene(p):
    """The scene's turns: by -110 degrees about z, then by -20 degrees about x."""
    x, y, z = p
    a = math.radians(-110)
    x, y = x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)
    b = math.radians(-20)
    y, z = y * math.cos(b) - z * math.sin(b), y * math.sin(b) + z * math.cos(b)
    return x, y, z


def project(p, eye, window_x, window_y):
    """Screen pixel of a scene point: the eye looks along -y with z up, 50-degree perspective of
    aspect 1 stretched over the window."""
    x, y, z = rotate_scene(p)
    right = -(x - eye[0])
    up = z - eye[2]
    depth = eye[1] - y
    f = 1 / math.tan(math.radians(25))
    ndc_x, ndc_y = f * right / depth, f * up / depth
    return (window_x + round((ndc_x + 1) / 2 * WIDTH), window_y + round((1 - ndc_y) / 2 * HEIGHT))


def upright_line():
    """31 points on x = 0, y = 0 from z = -8 to z = 8: segment i sits midway between points i and
    i + 1."""
    points = [(0.0, 0.0, -8.0 + 16.0 * i / SEGMENTS) for i in range(SEGMENTS + 1)]
    centres = [tuple((a + b) / 2 for a, b in zip(points[i], points[i + 1])) for i in range(SEGMENTS)]
    return points, centres


def lit_white(rgb):
    # The tube is white under a light whose ambient part alone gives 0.3 of full; the clear
    # colour is 0.1 and the transparent head adds red only.
    return rgb[1] > 60 and rgb[2] > 60


def main():
    bindir = os.path.abspath(sys.argv[1])
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)
            print("FAIL: " + what, flush=True)

    points, centres = upright_line()
    cases = [
        ("tembrix", {}, "runs"),
        ("Pelko", {}, "runs"),
        ("tembrix", {"head2.off": "OFF\n-1 0 0\n"}, "ends"),
        ("Pelko", {"tract.txt": "1\n0 0 0\n"}, "ends"),
        ("Pelko", {"tract.txt": "%d\n" % len(points) + "".join("%g %g %g\n" % p for p in points)}, "upright"),
    ]
    for name, files, expect in cases:
        what = "%s with %s" % (name, ", ".join(files) or "no data files")
        folder = tempfile.mkdtemp()
        for file, text in files.items():
            with open(os.path.join(folder, file), "w") as f:
                f.write(text)
        viewer = Viewer(bindir, name, folder, ["nsegs=%d" % SEGMENTS] if name == "Pelko" else [])
        try:
            up = viewer.come_up(time.time() + 30)
            if expect == "ends":
                check(not up, "%s: the viewer read the folder's file and ended" % what)
                if not up:
                    code = viewer.process.wait(timeout=20)
                    check(code == 255, "%s: ends with -1 (got %s)" % (what, code))
                continue
            check(up, "%s: the viewer comes up" % what)
            if not up:
                continue
            words = viewer.ask("getwindow").split()
            check(words[0] == "window", "%s: getwindow answers" % what)
            if expect != "upright":
                continue
            window_x, window_y = int(words[1]), int(words[2])
            # The eye is centred over the segments' centres, 10 above their middle height.
            xs = [c[0] for c in centres]
            zs = [c[2] for c in centres]
            eye = ((min(xs) + max(xs)) / 2, 50.0, (min(zs) + max(zs)) / 2 + 10)
            on_tube = [project(c, eye, window_x, window_y) for c in centres]
            beside = [(x + dx, y) for x, y in on_tube[::5] for dx in (-40, 40)]
            # The picture settles once the X server has shown a finished frame.
            deadline = time.time() + 15
            while True:
                _, _, pixel = viewer.screen()
                missing = [p for p in on_tube if not lit_white(pixel(*p))]
                stray = [p for p in beside if lit_white(pixel(*p))]
                if (not missing and not stray) or time.time() > deadline:
                    break
                time.sleep(0.2)
            check(not missing, "%s: the tube lies on its centre line (%d of %d centres show no tube, "
                  "e.g. %s)" % (what, len(missing), len(on_tube), missing[:3]))
            check(not stray, "%s: nothing of the tube beside its line (%s)" % (what, stray[:3]))
        except Exception as e:
            check(False, "%s: driver: %r" % (what, e))
        finally:
            print(viewer.end())
            shutil.rmtree(folder, ignore_errors=True)
    if not failures:
        print("PASS: the viewers read the working folder's data files first")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

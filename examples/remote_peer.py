#!/usr/bin/python3
"""The other side of remote.qor: a program that drives QOR over D-Bus (DDE) and serves it a
sound file over HTTP.

    dbus-run-session -- python3 examples/remote_peer.py [build/bin/qor]

(dbus-run-session gives a private session bus; inside a desktop session it is not needed.)
The peer serves a one-second 440 Hz tone of amplitude 0.5 at http://127.0.0.1:PORT/tone.wav,
starts QOR with remote.qor, asks it to fetch and measure the tone, then to measure a file
that is not there, prints QOR's answers and tells it to quit.
"""
import http.server
import math
import os
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave

from gi.repository import Gio, GLib

HERE = os.path.dirname(os.path.abspath(__file__))
NAME, SERVER = "org.qor.dde.QOR", "/org/qor/dde"


def tone_file(path, rate=16000, freq=440, amp=0.5):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", round(amp * 32767 * math.sin(2 * math.pi * freq * i / rate)))
                               for i in range(rate)))


def serve(folder):
    """An HTTP server of the folder's files on a free loopback port, in a thread."""
    handler = lambda *args: http.server.SimpleHTTPRequestHandler(*args, directory=folder)
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


class Qor:
    """A DDE conversation with QOR's topic QOR over the session bus."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        deadline = time.time() + 30
        while not self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameHasOwner", GLib.Variant("(s)", (NAME,)))[0]:
            if time.time() > deadline:
                raise RuntimeError("QOR did not appear on the bus")
            time.sleep(0.05)
        self.conv = self.call(NAME, SERVER, "org.qor.Dde.Server", "Connect", GLib.Variant("(s)", ("QOR",)))[0]

    def call(self, name, path, iface, method, args):
        return self.bus.call_sync(name, path, iface, method, args, None, 0, 10000, None).unpack()

    def execute(self, command):
        self.call(NAME, self.conv, "org.qor.Dde.Conversation", "Execute", GLib.Variant("(s)", (command,)))

    def answer(self):
        """The item CommandList as text (without its closing zero)."""
        data = self.call(NAME, self.conv, "org.qor.Dde.Conversation", "Request",
                         GLib.Variant("(ss)", ("CommandList", "TEXT")))[0]
        return bytes(data).rstrip(b"\0").decode()

    def ask(self, command, seconds=30):
        """Executes the command and waits for a new answer."""
        before = self.answer()
        self.execute(command)
        deadline = time.time() + seconds
        while time.time() < deadline:
            now = self.answer()
            if now != before:
                return now
            time.sleep(0.05)
        raise RuntimeError("no answer to " + command)


def main():
    qor = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "bin", "qor")
    with tempfile.TemporaryDirectory(prefix="qor-remote-") as folder:
        return drive(qor, folder)


def drive(qor, folder):
    tone_file(os.path.join(folder, "tone.wav"))
    httpd = serve(folder)
    url = "http://127.0.0.1:%d/tone.wav" % httpd.server_address[1]
    program = subprocess.Popen([qor, "-platform", "offscreen", os.path.join(HERE, "remote.qor")])
    try:
        peer = Qor()
        deadline = time.time() + 30
        while peer.answer() != "ready" and time.time() < deadline:
            time.sleep(0.05)
        print("fetch:", peer.ask("fetch %s %s" % (url, os.path.join(folder, "fetched.wav"))), flush=True)
        print("missing:", peer.ask("measure " + os.path.join(folder, "missing.wav")), flush=True)
        peer.execute("quit")
        status = program.wait(timeout=30)
    finally:
        if program.poll() is None:
            program.kill()
        httpd.shutdown()
    print("QOR ended with status", status)
    return status


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
# Runs tests/ipc/osc.qor against two oscdump receivers (UDP and TCP, liblo) and checks that
# each printed the vector, the matrix and the three strings. Usage: osc_peer.py QOR SCRIPT.
import socket
import subprocess
import sys
import time

EXPECTED = [
    "/vector iddd 3 1.000000 2.000000 3.000000",
    "/matrix iidddd 2 2 1.000000 2.000000 3.000000 4.500000",
    '/string s "first"',
    '/string s "second text"',
    '/string s "third"',
]


def free_port(kind):
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def messages(output):
    # oscdump prints each message after the time tag of its bundle.
    found = []
    for line in output.splitlines():
        at = line.find(" /")
        if at >= 0:
            found.append(line[at + 1:].strip())
    return found


def main():
    qor, script = sys.argv[1], sys.argv[2]
    uport, tport = free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_STREAM)
    dumps = [subprocess.Popen(["oscdump", "-L", url], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
             for url in ("osc.udp://:%d" % uport, "osc.tcp://:%d" % tport)]
    time.sleep(0.5)
    try:
        result = subprocess.run([qor, "-platform", "offscreen", script, str(uport), str(tport)],
                                capture_output=True, text=True, timeout=60)
    finally:
        time.sleep(0.5)
        for d in dumps:
            d.terminate()
    outputs = [d.communicate(timeout=10)[0] for d in dumps]
    print(result.stdout + result.stderr)
    ok = result.returncode == 0
    lines = (result.stdout + result.stderr).splitlines()
    ok = ok and not any(line.startswith("FAIL") for line in lines) and any(line.startswith("PASS") for line in lines)
    for name, out in zip(("UDP", "TCP"), outputs):
        got = messages(out)
        if got != EXPECTED:
            print("FAIL: oscdump over %s printed %r, expected %r" % (name, got, EXPECTED))
            print(out)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

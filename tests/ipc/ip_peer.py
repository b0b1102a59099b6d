#!/usr/bin/python3
# The peer of tests/ipc/ipitem.qor: a TCP server on loopback that checks the frames the IP
# item sends byte by byte and sends frames back (two in one send, one in two pieces, refused
# headers), then connects to the item's listening port. Usage: ip_peer.py QOR SCRIPT.
import socket
import struct
import subprocess
import sys
import threading
import time

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL (peer): " + what, flush=True)


def text_frame(text, wide=False):
    body = text.encode("utf-16-le") + b"\0\0" if wide else text.encode("cp1252") + b"\0"
    return b"qor\0" + struct.pack("<iii", 16 + len(body), 2, 2 if wide else 1) + body


def numeric_frame(rows, cols, values):
    return b"qor\0" + struct.pack("<iiii", 20 + 8 * rows * cols, 1, rows, cols) + \
        struct.pack("<%dd" % len(values), *values)


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError("peer closed after %d of %d bytes" % (len(data), n))
        data += chunk
    return data


def expect(conn, frame, what):
    got = read_exact(conn, len(frame))
    check(got == frame, "%s: got %r, expected %r" % (what, got, frame))


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def serve(server, lport, udp, ulport):
    conn, _ = server.accept()
    with conn:
        expect(conn, text_frame("hello"), "a literal text frame")
        expect(conn, numeric_frame(2, 3, [1, 4, 2, 5, 3, 6.5]), "the numeric frame of a 2 x 3 table")
        expect(conn, text_frame("wide", True), "a UTF-16 text frame")
        conn.sendall(text_frame("two") + numeric_frame(2, 2, [1, 2, 3, 4]))
        expect(conn, text_frame("pieces"), "handshake")
        f = text_frame("pieces")
        conn.sendall(f[:5])
        time.sleep(0.3)
        conn.sendall(f[5:])
        expect(conn, text_frame("zero"), "handshake")
        conn.sendall(b"qor\0" + struct.pack("<ii", 0, 2))
        expect(conn, text_frame("oversized"), "handshake")
        conn.sendall(b"qor\0" + struct.pack("<iiii", 0x7FFFFFF0, 1, 100000, 100000))
        expect(conn, text_frame("after"), "handshake")
        conn.sendall(text_frame("after"))
        expect(conn, text_frame("burst"), "handshake")
        conn.sendall(b"".join(numeric_frame(1024, 1, [k] * 1024) for k in range(50)))
        expect(conn, text_frame("udp"), "handshake")
        udp.sendto(text_frame("dgm"), ("127.0.0.1", ulport))
        udp.sendto(b"/string\0,s\0\0abc\0", ("127.0.0.1", ulport))
        expect(conn, text_frame("udpsent"), "handshake")
        datagram, _ = udp.recvfrom(65536)
        check(datagram == text_frame("hello udp"), "a text frame in one datagram: %r" % datagram)
        expect(conn, text_frame("listening"), "handshake")
        with socket.create_connection(("127.0.0.1", lport), timeout=20) as client:
            client.sendall(text_frame("to server"))
            expect(client, text_frame("from server"), "the server's reply")
        # The item closes its connection last.
        check(conn.recv(1) == b"", "the item closes the connection")


def free_udp_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    qor, script = sys.argv[1], sys.argv[2]
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    server.settimeout(60)
    port = server.getsockname()[1]
    lport = free_port()
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("127.0.0.1", 0))
    udp.settimeout(20)
    ulport = free_udp_port()
    peer = threading.Thread(target=lambda: run_peer(server, lport, udp, ulport), daemon=True)
    peer.start()
    try:
        result = subprocess.run([qor, "-platform", "offscreen", script, str(port), str(lport),
                                 str(udp.getsockname()[1]), str(ulport)],
                                capture_output=True, text=True, timeout=90)
    except subprocess.TimeoutExpired as e:
        print((e.stdout or b"").decode() if isinstance(e.stdout, bytes) else (e.stdout or ""))
        print("FAIL: the script did not finish")
        return 1
    print(result.stdout + result.stderr)
    peer.join(10)
    output = (result.stdout + result.stderr).splitlines()
    if result.returncode != 0 or any(line.startswith("FAIL") for line in output) or failures:
        print("FAIL: status %d" % result.returncode)
        return 1
    if not any(line.startswith("PASS") for line in output):
        print("FAIL: the script did not report its end")
        return 1
    return 0


def run_peer(server, lport, udp, ulport):
    try:
        serve(server, lport, udp, ulport)
    except Exception as e:  # reported as a failure of the test
        check(False, "peer: %r" % e)


if __name__ == "__main__":
    sys.exit(main())

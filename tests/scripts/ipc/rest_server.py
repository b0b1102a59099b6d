#!/usr/bin/python3
"""Loopback HTTP server for the REST tests and benchmarks.

Usage: rest_server.py PORTFILE [IDLE_SECONDS]
       rest_server.py --run COMMAND...
Binds 127.0.0.1 on a free port. The first form writes the port number to PORTFILE
(atomically) and serves until GET /quit or until no request came for IDLE_SECONDS (default
60). The second runs COMMAND while it serves, with QOR_REST_PORT set to the port and
QOR_UPDATE_URL to the server's update documents, and ends with the command's status.

  GET /text            a text with script syntax in it
  GET /echo...         "path=" and the request's path and query
  GET /binary          the 256 byte values 0..255 as application/octet-stream
  GET /bytes?n=N[&type=T]  N bytes of "x" as application/octet-stream, or with the Content-Type T
  GET /body?hex=H&type=T  the bytes H (hexadecimal) with the Content-Type T, none without T
  GET /stream[?n=N]    N bytes (without n: no end) chunked, byte k being k % 251
  GET /broken?n=N      the first N bytes of /stream, then the connection closes mid-body
  GET /missing         404 with a body
  GET /upd/pub/qor/5.1 and /upd/pub/qor/latest: update documents
  GET /upd2/pub/qor/latest: the latest release only (its release document is missing)
  POST /body?hex=H&type=T  takes the upload and answers as GET /body
  POST /upload         parses multipart/form-data with the email package and answers one line
                       per part: name|filename|content type|length|md5
"""
import email.parser
import email.policy
import hashlib
import http.server
import os
import subprocess
import sys
import threading
import time
import urllib.parse

last_request = time.monotonic()

# Whole periods of the stream's pattern: byte k of a stream is k % 251.
PATTERN = bytes(k % 251 for k in range(251 * 256))

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes; without this a keep-alive client waits for
    # the delayed acknowledgement on every request.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="text/plain; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def reply_body(self, url):
        """The bytes of the query's hex with the Content-Type of its type, none without."""
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        body = bytes.fromhex(query.get("hex", [""])[0])
        self.send_response(200)
        if "type" in query:
            self.send_header("Content-Type", query["type"][0])
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_stream(self, n, complete):
        """n bytes of the pattern (None: without end) as chunks; the last chunk only if complete."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        try:
            while n is None or n > 0:
                piece = PATTERN if n is None else PATTERN[: min(n, len(PATTERN))]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
                if n is not None:
                    n -= len(piece)
            if complete:
                self.wfile.write(b"0\r\n\r\n")
                return
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    def do_GET(self):
        global last_request
        last_request = time.monotonic()
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/text":
            self.reply(200, "caf\u00e9 $(SYSTEM false) $RC @ROOT".encode("utf-8"))
        elif url.path.startswith("/echo"):
            self.reply(200, ("path=" + self.path).encode("utf-8"))
        elif url.path == "/binary":
            self.reply(200, bytes(range(256)), "application/octet-stream")
        elif url.path == "/bytes":
            query = urllib.parse.parse_qs(url.query)
            n = int(query.get("n", ["1024"])[0])
            self.send_response(200)
            self.send_header("Content-Type", query.get("type", ["application/octet-stream"])[0])
            self.send_header("Content-Length", str(n))
            self.end_headers()
            block = b"x" * 65536
            while n > 0:
                self.wfile.write(block[: min(n, len(block))])
                n -= len(block)
        elif url.path == "/stream":
            query = urllib.parse.parse_qs(url.query)
            self.send_stream(int(query["n"][0]) if "n" in query else None, True)
        elif url.path == "/broken":
            query = urllib.parse.parse_qs(url.query)
            self.send_stream(int(query.get("n", ["65536"])[0]), False)
        elif url.path == "/body":
            self.reply_body(url)
        elif url.path == "/upd/pub/qor/5.1":
            self.reply(200, b"version=5.1.2.10100\r\ndate=2026-11-02\nurl=http://example.invalid/a=b\nDate=x\nnotes=unseen\n")
        elif url.path == "/upd/pub/qor/latest":
            self.reply(200, b"version=6.0.0.1\ndescription=the next release\n")
        elif url.path == "/upd2/pub/qor/latest":
            self.reply(200, b"version=7.0\n")
        elif url.path == "/missing":
            self.reply(404, b"no such thing")
        elif url.path == "/quit":
            self.reply(200, b"bye")
            threading.Thread(target=self.server.shutdown).start()
        else:
            self.reply(404, b"unknown")

    def do_POST(self):
        global last_request
        last_request = time.monotonic()
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/body":
            self.reply_body(url)
            return
        header = "Content-Type: " + self.headers.get("Content-Type", "") + "\r\n\r\n"
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(header.encode("latin-1") + body)
        if not message.is_multipart():
            self.reply(400, b"not multipart")
            return
        lines = []
        for part in message.iter_parts():
            payload = part.get_payload(decode=True) or b""
            lines.append("|".join([
                part.get_param("name", header="content-disposition") or "",
                part.get_filename() or "",
                part.get_content_type() if part.get("Content-Type") else "",
                str(len(payload)),
                hashlib.md5(payload).hexdigest(),
            ]))
        self.reply(200, (";".join(lines)).encode("utf-8"))


def run_command(command):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = str(server.server_address[1])
    env = dict(os.environ, QOR_REST_PORT=port, QOR_UPDATE_URL="http://127.0.0.1:" + port + "/upd")
    status = subprocess.call(command, env=env)
    server.shutdown()
    return status


def main():
    if sys.argv[1] == "--run":
        sys.exit(run_command(sys.argv[2:]))
    port_file = sys.argv[1]
    idle = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True

    def watch_idle():
        while time.monotonic() - last_request < idle:
            time.sleep(0.5)
        server.shutdown()

    threading.Thread(target=watch_idle, daemon=True).start()
    temp = port_file + ".tmp"
    with open(temp, "w") as out:
        out.write(str(server.server_address[1]))
    os.rename(temp, port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()

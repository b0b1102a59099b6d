#!/bin/bash
# tembrix's frame time with a moving source under Xvfb (Mesa's software renderer): the source
# is moved round the head 20 times a second for 5 seconds over loopback TCP; the viewer
# reports its mean frame time (the three views drawn and finished) when it ends.
#   bench/viewers/run.sh build/bin
set -euo pipefail
bindir=${1:-build/bin}
/usr/bin/python3 - "$bindir" <<'PY'
import os, socket, struct, subprocess, sys, time
bindir = sys.argv[1]
def frame(text):
    body = text.encode() + b"\0"
    return b"qor\0" + struct.pack("<iii", 16 + len(body), 2, 1) + body
s = socket.socket(); s.bind(("127.0.0.1", 0)); port = max(s.getsockname()[1], 2000); s.close()
p = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 800x800x24", os.path.join(bindir, "tembrix"),
                      "port=%d" % port, "ups=15", "width=500", "height=750"],
                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                     env=dict(os.environ, QOR_VIEWER_TIMING="1", LIBGL_ALWAYS_SOFTWARE="1"))
deadline = time.time() + 30
while True:
    try:
        c = socket.create_connection(("127.0.0.1", port)); break
    except OSError:
        if time.time() > deadline: raise
        time.sleep(0.1)
for i in range(100):
    c.sendall(frame("setsourcepos %d %d %d" % (i * 7 % 360 - 180, (i * 3) % 60 - 30, 10 + i % 25)))
    time.sleep(0.05)
c.sendall(frame("exit"))
err = p.communicate(timeout=30)[1]
print([l for l in err.splitlines() if l.startswith("frame time")][0] + " (target: under 16 ms)")
PY

#!/usr/bin/python3
"""The JACK wrapper takes its server down when it ends, however it is ended.

For each way of ending it (SIGTERM, SIGINT, SIGKILL) the wrapper is started around a command that
names the server and then waits; the jackd process of that name is looked up in /proc, the
wrapper is signalled, and the server must be gone (or a zombie awaiting its reaper) within a
bounded wait. Usage: jack_server_test.py
"""
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WRAPPER = os.path.join(HERE, "jack_server.py")


def server_pids(name):
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv and os.path.basename(argv[0]) == b"jackd" and name.encode() in argv:
            pids.append(int(entry))
    return pids


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state not in ("Z", "X")


def main():
    failures = []
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGKILL):
        what = signal.Signals(signum).name
        wrapper = subprocess.Popen(
            ["/usr/bin/python3", WRAPPER, "--run", "sh", "-c", 'echo "$JACK_DEFAULT_SERVER"; exec cat'],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        name = wrapper.stdout.readline().strip()
        pids = server_pids(name) if name else []
        if len(pids) != 1:
            failures.append("%s: the server %r was not found running" % (what, name))
            wrapper.kill()
            wrapper.wait()
            continue
        pid = pids[0]
        wrapper.send_signal(signum)
        wrapper.wait(timeout=30)
        deadline = time.monotonic() + 10
        while running(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        if running(pid):
            failures.append("%s: the server %s (pid %d) outlived its wrapper" % (what, name, pid))
            os.kill(pid, signal.SIGKILL)
        # The waiting command ends with its input.
        wrapper.stdin.close()
        wrapper.stdout.close()
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("PASS: the server ends with its wrapper")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

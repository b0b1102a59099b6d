#!/usr/bin/python3
"""Runs a command beside a JACK server with the dummy backend (48 kHz, 256-frame periods).

Usage: jack_server.py --run COMMAND...
The server gets a name of its own (JACK_DEFAULT_SERVER), so that parallel runs do not meet;
JACK_NO_START_SERVER keeps clients from starting another, and JACK_NO_AUDIO_RESERVATION keeps the
server from asking the session bus for sound cards it does not use. Ends with the command's status, or
77 when no server could be started.

The server never outlives this wrapper: a wrapper ended by SIGTERM, SIGINT or SIGHUP stops it and
waits for it, and one killed outright takes it down through the kernel's parent-death signal.
"""
import ctypes
import os
import signal
import subprocess
import sys

PR_SET_PDEATHSIG = 1
# Loaded here: the forked child before exec should only call into it.
libc = ctypes.CDLL(None, use_errno=True)


def end_with_parent(parent):
    """In the server's process before it starts: SIGTERM to it when the wrapper dies."""
    if libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0) != 0:
        os._exit(127)
    # The wrapper may have died before the signal was asked for.
    if os.getppid() != parent:
        os._exit(0)


def leave(signum, frame):
    raise SystemExit(128 + signum)


def main():
    if len(sys.argv) < 3 or sys.argv[1] != "--run":
        print(__doc__, file=sys.stderr)
        return 2
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, leave)
    name = "qor-script-%d" % os.getpid()
    env = dict(os.environ, JACK_DEFAULT_SERVER=name, JACK_NO_START_SERVER="1", JACK_NO_AUDIO_RESERVATION="1")
    parent = os.getpid()
    server = subprocess.Popen(
        # A long client time-out: on a loaded machine the server must not drop a client whose
        # process callback was scheduled late.
        ["jackd", "-n", name, "--no-realtime", "-t", "10000", "-d", "dummy", "-r", "48000", "-p", "256"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=lambda: end_with_parent(parent))
    try:
        ready = subprocess.run(["jack_wait", "-s", name, "-w", "-t", "10"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if not ready:
            print("FAIL: no JACK server", file=sys.stderr)
            return 77
        return subprocess.run(sys.argv[2:], env=env).returncode
    finally:
        # No second signal may cut the server's stop short.
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(signum, signal.SIG_IGN)
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
